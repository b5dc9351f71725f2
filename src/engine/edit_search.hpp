// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The O(ND) search for a longest common subsequence of two sequences of numbers (each
// number a kind of line: equal lines share one), in linear space, as Best Match and the
// three-way merge use it.

#include "engine/memory.hpp"
#include "engine/probe.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace verodyne::engine {

// Thrown by a search that sees its stop raised.
struct SearchStopped {};

// The search for the longest common subsequence of two sequences of kinds, in linear
// space: each range is split at the middle of a shortest edit path through it, found
// from both ends at once, and the halves are searched in turn, the earlier first, so that
// the common runs come out in order.
class EditSearch {
public:
    // Searches `x` (n entries) against `y` (m entries), which stay the caller's.
    EditSearch(const std::uint32_t* x, std::size_t n_entries, const std::uint32_t* y, std::size_t m_entries,
               std::uint64_t cost_limit, const std::atomic<bool>& stop, const Probe* probe)
        : x_(x), y_(y), stop_(stop)
    {
        const auto n = static_cast<std::ptrdiff_t>(n_entries);
        const auto m = static_cast<std::ptrdiff_t>(m_entries);
        const auto diagonals = static_cast<std::size_t>(n + m + 3);
        if (!fits_in_memory(diagonals * 2 * sizeof(std::ptrdiff_t), probe))
            throw std::bad_alloc();
        // Left uninitialised: the search writes every entry before it reads it, and the
        // pages of diagonals that it never reaches are never touched.
        forward_.reset(new std::ptrdiff_t[diagonals]);
        backward_.reset(new std::ptrdiff_t[diagonals]);
        fd_ = forward_.get() + m + 1;
        bd_ = backward_.get() + m + 1;
        if (cost_limit != 0) {
            too_expensive_ = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(cost_limit, PTRDIFF_MAX / 4));
        } else {
            // About the square root of the number of lines, and at least 4096: files
            // that differ in fewer lines than that always get a smallest answer.
            std::ptrdiff_t t = 1;
            for (std::size_t d = diagonals; d != 0; d >>= 2)
                t <<= 1;
            too_expensive_ = std::max<std::ptrdiff_t>(4096, t);
        }
        n_ = n;
        m_ = m;
    }

    // Calls `common(x, y, count)` for every run of equal entries, in order.
    template <class Common>
    void run(Common&& common)
    {
        struct Task {
            std::ptrdiff_t xoff, xlim, yoff, ylim;
            bool run; // a common run found before: (xoff, yoff) for xlim entries
        };
        std::vector<Task> tasks{{0, n_, 0, m_, false}};
        while (!tasks.empty()) {
            Task t = tasks.back();
            tasks.pop_back();
            if (t.run) {
                common(t.xoff, t.yoff, t.xlim);
                continue;
            }
            std::ptrdiff_t xoff = t.xoff, xlim = t.xlim, yoff = t.yoff, ylim = t.ylim;
            const std::ptrdiff_t x0 = xoff, y0 = yoff;
            while (xoff < xlim && yoff < ylim && x_[xoff] == y_[yoff]) {
                ++xoff;
                ++yoff;
            }
            if (xoff > x0)
                common(x0, y0, xoff - x0);
            const std::ptrdiff_t xl = xlim;
            while (xoff < xlim && yoff < ylim && x_[xlim - 1] == y_[ylim - 1]) {
                --xlim;
                --ylim;
            }
            if (xl > xlim)
                tasks.push_back({xlim, xl - xlim, ylim, 0, true});
            if (xoff == xlim || yoff == ylim)
                continue; // all changed
            std::ptrdiff_t xmid = 0, ymid = 0;
            split(xoff, xlim, yoff, ylim, xmid, ymid);
            if ((xmid == xoff && ymid == yoff) || (xmid == xlim && ymid == ylim))
                continue; // no split to be had: taken as changed throughout
            tasks.push_back({xmid, xlim, ymid, ylim, false});
            tasks.push_back({xoff, xmid, yoff, ymid, false});
        }
    }

private:
    // Finds the middle of a shortest edit path from (xoff, yoff) to (xlim, ylim), or,
    // once the cost passes the budget, the point that the furthest-reaching path has got
    // to. The ranges are not empty and their first and last entries differ.
    void split(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim, std::ptrdiff_t& xmid,
               std::ptrdiff_t& ymid)
    {
        std::ptrdiff_t* const fd = fd_;
        std::ptrdiff_t* const bd = bd_;
        const std::uint32_t* const xv = x_;
        const std::uint32_t* const yv = y_;
        const std::ptrdiff_t dmin = xoff - ylim;
        const std::ptrdiff_t dmax = xlim - yoff;
        const std::ptrdiff_t fmid = xoff - yoff;
        const std::ptrdiff_t bmid = xlim - ylim;
        std::ptrdiff_t fmin = fmid, fmax = fmid;
        std::ptrdiff_t bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd[fmid] = xoff;
        bd[bmid] = xlim;
        for (std::ptrdiff_t c = 1;; ++c) {
            if (stop_.load(std::memory_order_relaxed))
                throw SearchStopped{};
            // One more edit forward.
            if (fmin > dmin)
                fd[--fmin - 1] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fd[++fmax + 1] = -1;
            else
                --fmax;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                const std::ptrdiff_t tlo = fd[d - 1];
                const std::ptrdiff_t thi = fd[d + 1];
                std::ptrdiff_t x = tlo >= thi ? tlo + 1 : thi;
                std::ptrdiff_t y = x - d;
                while (x < xlim && y < ylim && xv[x] == yv[y]) {
                    ++x;
                    ++y;
                }
                fd[d] = x;
                if (odd && bmin <= d && d <= bmax && bd[d] <= x) {
                    xmid = x;
                    ymid = y;
                    return;
                }
            }
            // One more edit backward.
            if (bmin > dmin)
                bd[--bmin - 1] = PTRDIFF_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                bd[++bmax + 1] = PTRDIFF_MAX;
            else
                --bmax;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                const std::ptrdiff_t tlo = bd[d - 1];
                const std::ptrdiff_t thi = bd[d + 1];
                std::ptrdiff_t x = tlo < thi ? tlo : thi - 1;
                std::ptrdiff_t y = x - d;
                while (xoff < x && yoff < y && xv[x - 1] == yv[y - 1]) {
                    --x;
                    --y;
                }
                bd[d] = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd[d]) {
                    xmid = x;
                    ymid = y;
                    return;
                }
            }
            if (c < too_expensive_)
                continue;
            // Past the budget: split where a path from one end has got furthest.
            std::ptrdiff_t fxybest = -1, fxbest = 0;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                std::ptrdiff_t x = std::min(fd[d], xlim);
                std::ptrdiff_t y = x - d;
                if (ylim < y) {
                    x = ylim + d;
                    y = ylim;
                }
                if (fxybest < x + y) {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            std::ptrdiff_t bxybest = PTRDIFF_MAX, bxbest = 0;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                std::ptrdiff_t x = std::max(xoff, bd[d]);
                std::ptrdiff_t y = x - d;
                if (y < yoff) {
                    x = yoff + d;
                    y = yoff;
                }
                if (x + y < bxybest) {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff)) {
                xmid = fxbest;
                ymid = fxybest - fxbest;
            } else {
                xmid = bxbest;
                ymid = bxybest - bxbest;
            }
            return;
        }
    }

    const std::uint32_t* x_;
    const std::uint32_t* y_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<std::ptrdiff_t[]> forward_;
    std::unique_ptr<std::ptrdiff_t[]> backward_;
    std::ptrdiff_t* fd_ = nullptr; // furthest x reached forward on each diagonal x - y
    std::ptrdiff_t* bd_ = nullptr; // and backward
    std::ptrdiff_t too_expensive_ = 0;
    std::ptrdiff_t n_ = 0;
    std::ptrdiff_t m_ = 0;
};

} // namespace verodyne::engine
