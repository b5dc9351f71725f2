#pragma once
// The container control in details view: records, columns and the container's
// own settings.
//
// Records come from the container (CM_ALLOCRECORD) as a chain linked by
// preccNextRecord, zero-filled; the program fills them (from any thread,
// before they are inserted) and inserts them with CM_INSERTRECORD. Once
// inserted, a record is only read, on the window thread, when it is painted.
// Each column shows the PSZ found at its FIELDINFO's offStruct in the record;
// a text with a line feed is shown on two lines, titles likewise.

#include "pm/types.hpp"

// Messages.
inline constexpr ULONG CM_ALLOCDETAILFIELDINFO = 0x0330;  // mp1 count; returns the first of a chain
inline constexpr ULONG CM_ALLOCRECORD = 0x0331;           // mp1 extra bytes, mp2 count
inline constexpr ULONG CM_INSERTDETAILFIELDINFO = 0x0338; // mp1 first FIELDINFO, mp2 FIELDINFOINSERT
inline constexpr ULONG CM_INSERTRECORD = 0x0339;          // mp1 first record, mp2 RECORDINSERT
inline constexpr ULONG CM_REMOVERECORD = 0x0346;          // mp1 record array, mp2 (count, flags)
inline constexpr ULONG CM_SETCNRINFO = 0x0349;            // mp1 CNRINFO, mp2 change flags

// Window attributes (CNRINFO.flWindowAttr).
inline constexpr ULONG CV_DETAIL = 0x0008;
inline constexpr ULONG CA_CONTAINERTITLE = 0x0200;
inline constexpr ULONG CA_DETAILSVIEWTITLES = 0x0400;
inline constexpr ULONG CA_TITLELEFT = 0x8000;

// Column data and title attributes (FIELDINFO.flData, flTitle).
inline constexpr ULONG CFA_LEFT = 0x0001;
inline constexpr ULONG CFA_CENTER = 0x0004;
inline constexpr ULONG CFA_SEPARATOR = 0x0200;
inline constexpr ULONG CFA_HORZSEPARATOR = 0x0400;
inline constexpr ULONG CFA_STRING = 0x0800;
inline constexpr ULONG CFA_FIREADONLY = 0x8000;

// Insertion order, z-order and removal flags.
inline constexpr ULONG CMA_TOP = 0x0001;
inline constexpr ULONG CMA_END = 0x0040;
inline constexpr USHORT CMA_FREE = 0x0001;
inline constexpr USHORT CMA_INVALIDATE = 0x0002;

// What CM_SETCNRINFO takes from the CNRINFO (its second parameter): the title
// and the window attributes together are 0x0005, the last column of the left
// pane and the split bar position together 0x0110.
inline constexpr ULONG CMA_CNRTITLE = 0x0001;
inline constexpr ULONG CMA_FLWINDOWATTR = 0x0004;
inline constexpr ULONG CMA_XVERTSPLITBAR = 0x0010;
inline constexpr ULONG CMA_PFIELDINFOLAST = 0x0100;

struct MINIRECORDCORE {
  ULONG cb;
  ULONG flRecordAttr;
  POINTL ptlIcon;
  MINIRECORDCORE* preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
};
using PMINIRECORDCORE = MINIRECORDCORE*;
using PRECORDCORE = MINIRECORDCORE*;

struct RECORDINSERT {
  ULONG cb;
  PRECORDCORE pRecordOrder;  // CMA_END: behind every record
  PRECORDCORE pRecordParent; // null in details view
  ULONG fInvalidateRecord;
  ULONG zOrder;
  ULONG cRecordsInsert;
};
using PRECORDINSERT = RECORDINSERT*;

struct FIELDINFO {
  ULONG cb;
  ULONG flData;
  ULONG flTitle;
  PVOID pTitleData; // the title text
  ULONG offStruct;  // where in the record the column's PSZ lies
  PVOID pUserData;
  FIELDINFO* pNextFieldInfo;
  ULONG cxWidth; // 0: the container sizes the column
};
using PFIELDINFO = FIELDINFO*;

struct FIELDINFOINSERT {
  ULONG cb;
  PFIELDINFO pFieldInfoOrder; // CMA_END: behind every column
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
};
using PFIELDINFOINSERT = FIELDINFOINSERT*;

struct CNRINFO {
  ULONG cb;
  PVOID pSortRecord;
  PFIELDINFO pFieldInfoLast;
  PFIELDINFO pFieldInfoObject;
  PSZ pszCnrTitle;
  ULONG flWindowAttr;
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords;
  LONG cyLineSpacing;
  ULONG cFields;
  LONG xVertSplitbar;
};
using PCNRINFO = CNRINFO*;

// The record pointer that stands for an insertion position.
inline PRECORDCORE record_order(ULONG cma) { return reinterpret_cast<PRECORDCORE>(static_cast<std::uintptr_t>(cma)); }
inline PFIELDINFO field_order(ULONG cma) { return reinterpret_cast<PFIELDINFO>(static_cast<std::uintptr_t>(cma)); }
