/*
 * Turns resource script text into a tree of statements in two passes. The lexer makes a flat list
 * of tokens and, on the way, records #define values in the script. The grouper then splits the
 * tokens into statements, each a header with an optional nested body. Values stay unevaluated:
 * callers cut a header into fields and evaluate each against the finished script. Errors are
 * reported as text, mostly with a line number.
 */
#include "pm/detail/rc_script.hpp"

#include <cctype>
#include <stdexcept>

namespace pm::detail::rc {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool is_word_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// Dots and slashes belong to words so that an unquoted file name such as res\app.ico stays one
// token.
bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' || c == '/';
}

std::string at_line(int line) { return "line " + std::to_string(line) + ": "; }

// Holds only a view of the text, which must outlive it; the tokens own copies of theirs.
class Lexer {
 public:
  Lexer(std::string_view text, Script& script) : s_(text), script_(script) {}

  bool run(std::vector<Token>& out, std::string& error) {
    // Stays true across blanks and block comments, so an indented '#' still starts a directive.
    // After a token on the same line, '#' is an unexpected character.
    bool line_start = true;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
        line_start = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i_;
        continue;
      }
      if (c == '/' && peek(1) == '/') {
        skip_to_line_end();
        continue;
      }
      if (c == '/' && peek(1) == '*') {
        if (!skip_block_comment(error)) return false;
        continue;
      }
      if (c == '#' && line_start) {
        directive();
        continue;
      }
      line_start = false;
      if (c == '"') {
        if (!string_token(out, error)) return false;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '-' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
        if (!number_token(out, error)) return false;
      } else if (is_word_start(c)) {
        const std::size_t start = i_;
        while (i_ < s_.size() && is_word_char(s_[i_])) ++i_;
        out.push_back({Token::Kind::Word, std::string(s_.substr(start, i_ - start)), 0, line_});
      } else if (std::string_view(",|+{}()").find(c) != std::string_view::npos) {
        out.push_back({Token::Kind::Punct, std::string(1, c), 0, line_});
        ++i_;
      } else {
        error = at_line(line_) + "unexpected character '" + std::string(1, c) + "'";
        return false;
      }
    }
    return true;
  }

 private:
  // Gives '\0' past the end, so callers can look ahead without a bounds check.
  char peek(std::size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  void skip_to_line_end() {
    while (i_ < s_.size() && s_[i_] != '\n') ++i_;
  }

  bool skip_block_comment(std::string& error) {
    const int start = line_;
    i_ += 2;
    while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/')) {
      if (s_[i_] == '\n') ++line_;
      ++i_;
    }
    if (i_ >= s_.size()) {
      // Names the line where the comment began, since the end of the text would not help to find
      // it.
      error = at_line(start) + "comment not closed";
      return false;
    }
    i_ += 2;
    return true;
  }

  // #define NAME value is remembered; other directives (#include and the
  // like) are passed over, since every id the scripts use is defined in them.
  void directive() {
    const std::size_t start = i_;
    // Stops before the newline, which run() then counts.
    skip_to_line_end();
    std::string_view line = s_.substr(start + 1, i_ - start - 1);
    // Cuts the next blank-separated word off the front of `line`; an empty result means the line
    // is used up.
    auto next_word = [&line]() {
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
      std::size_t n = 0;
      while (n < line.size() && !std::isspace(static_cast<unsigned char>(line[n]))) ++n;
      std::string word(line.substr(0, n));
      line.remove_prefix(n);
      return word;
    };
    if (next_word() != "define") return;
    const std::string name = next_word();
    const std::string value = next_word();
    if (name.empty() || value.empty()) return;
    try {
      std::size_t used = 0;
      // Base 0 follows the C prefixes: 0x10 gives 16 and 010 gives 8.
      const long v = std::stol(value, &used, 0);
      script_.defines[name] = v;
    } catch (const std::exception&) {
      // A value that is no number may name an earlier define, whose value is copied now. If there
      // is none, the new name stays undefined.
      if (auto it = script_.defines.find(value); it != script_.defines.end()) script_.defines[name] = it->second;
    }
  }

  bool string_token(std::vector<Token>& out, std::string& error) {
    std::string text;
    ++i_;
    for (;;) {
      if (i_ >= s_.size() || s_[i_] == '\n') {
        error = at_line(line_) + "string not closed";
        return false;
      }
      const char c = s_[i_++];
      if (c == '"') {
        // `i_` is already past the first quote, so peek(0) is the character after it.
        if (peek(0) == '"') {  // "" stands for one quote
          text += '"';
          ++i_;
          continue;
        }
        break;
      }
      if (c == '\\' && i_ < s_.size()) {
        const char e = s_[i_++];
        switch (e) {
          case 't': text += '\t'; break;
          case 'n': text += '\n'; break;
          case 'r': text += '\r'; break;
          case 'a': text += '\a'; break;
          default: text += e; break;
        }
        continue;
      }
      text += c;
    }
    out.push_back({Token::Kind::String, std::move(text), 0, line_});
    return true;
  }

  // Takes the whole run of letters and digits, then drops C suffixes: "100UL" becomes "100".
  bool number_token(std::vector<Token>& out, std::string& error) {
    const std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    while (i_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[i_]))) ++i_;
    std::string text(s_.substr(start, i_ - start));
    while (!text.empty() && (std::toupper(static_cast<unsigned char>(text.back())) == 'L' ||
                             std::toupper(static_cast<unsigned char>(text.back())) == 'U'))
      text.pop_back();
    try {
      std::size_t used = 0;
      const long v = std::stol(text, &used, 0);
      // stol stops quietly at the first bad character. For "12ab" it uses 2 of 4, and the throw
      // joins the error path that out-of-range numbers take.
      if (used != text.size()) throw std::invalid_argument(text);
      out.push_back({Token::Kind::Number, text, v, line_});
      return true;
    } catch (const std::exception&) {
      error = at_line(line_) + "bad number '" + text + "'";
      return false;
    }
  }

  std::string_view s_;
  Script& script_;
  std::size_t i_ = 0;
  int line_ = 1;
};

// Braces and BEGIN/END are interchangeable, and the words match in any case.
bool is_begin(const Token& t) {
  return (t.kind == Token::Kind::Punct && t.text == "{") ||
         (t.kind == Token::Kind::Word && upper(t.text) == "BEGIN");
}
bool is_end(const Token& t) {
  return (t.kind == Token::Kind::Punct && t.text == "}") || (t.kind == Token::Kind::Word && upper(t.text) == "END");
}
bool continues(const Token& t) { return t.kind == Token::Kind::Punct && (t.text == "," || t.text == "|" || t.text == "+"); }

// Builds the tree by recursion. All levels advance the same `pos_`, so a nested block leaves it
// just after its END for the caller to go on.
class Grouper {
 public:
  explicit Grouper(const std::vector<Token>& tokens) : t_(tokens) {}

  // Reads statements up to the matching END when `inside`, otherwise up to the last token.
  // `opened_at` only serves the message for a missing END.
  bool block(std::vector<Statement>& out, bool inside, int opened_at, std::string& error) {
    while (pos_ < t_.size()) {
      const Token& first = t_[pos_];
      if (is_end(first)) {
        if (!inside) {
          error = at_line(first.line) + "END without BEGIN";
          return false;
        }
        ++pos_;
        return true;
      }
      if (is_begin(first)) {
        error = at_line(first.line) + "BEGIN without a statement";
        return false;
      }
      Statement st;
      st.line = first.line;
      // A header is one line, continued onto the next when a line ends
      // with ',' '|' or '+' or the next one starts with ',' or '|'.
      int line = first.line;
      while (pos_ < t_.size() && !is_begin(t_[pos_]) && !is_end(t_[pos_])) {
        const Token& t = t_[pos_];
        if (t.line != line) {
          // MENUITEM "Open", followed by 100 on the next line is one header, because the comma
          // ended the first line. Without the comma, 100 would start a new statement.
          const bool joined = (!st.head.empty() && continues(st.head.back())) ||
                              (t.kind == Token::Kind::Punct && (t.text == "," || t.text == "|"));
          if (!joined) break;
          line = t.line;
        }
        st.head.push_back(t);
        ++pos_;
      }
      // BEGIN may stand on the header's line or a later one; either way the body belongs to the
      // header just read.
      if (pos_ < t_.size() && is_begin(t_[pos_])) {
        const int at = t_[pos_].line;
        ++pos_;
        st.has_body = true;
        if (!block(st.body, true, at, error)) return false;
      }
      out.push_back(std::move(st));
    }
    if (inside) {
      error = at_line(opened_at) + "BEGIN without END";
      return false;
    }
    return true;
  }

 private:
  const std::vector<Token>& t_;
  std::size_t pos_ = 0;
};

}  // namespace

// Upper-cased so that callers can compare in one spelling; empty when the header does not start
// with a word.
std::string Statement::keyword() const {
  if (head.empty() || head.front().kind != Token::Kind::Word) return {};
  return upper(head.front().text);
}

ParseResult parse(std::string_view text) {
  ParseResult result;
  std::vector<Token> tokens;
  Lexer lexer(text, result.script);
  if (!lexer.run(tokens, result.error)) return result;
  Grouper grouper(tokens);
  // The result is not needed, as each failing path in block() sets the error. After a failure the
  // script may be partly filled.
  grouper.block(result.script.statements, false, 0, result.error);
  return result;
}

// `skip` counts tokens, not fields. For MENUITEM "Open", 100, , 4 a skip of 1 gives "Open", 100,
// an empty field and 4. Empty fields are kept so that later ones hold their positions.
std::vector<std::vector<Token>> fields(const Statement& statement, std::size_t skip) {
  std::vector<std::vector<Token>> out;
  if (statement.head.size() <= skip) return out;
  out.emplace_back();
  for (std::size_t i = skip; i < statement.head.size(); ++i) {
    const Token& t = statement.head[i];
    if (t.kind == Token::Kind::Punct && t.text == ",")
      out.emplace_back();
    else
      out.back().push_back(t);
  }
  return out;
}

// Works strictly from left to right, with no precedence: 1 | 1 + 1 is (1 | 1) + 1 = 2. After a
// failure `value` may hold a partial result.
bool evaluate(const std::vector<Token>& field, const Script& script, long& value, std::string& error) {
  value = 0;
  if (field.empty()) {
    error = "empty value";
    return false;
  }
  bool want_term = true;
  // Combining the first term with 0 by '|' leaves it unchanged, so it needs no special case.
  char op = '|';
  for (const Token& t : field) {
    if (want_term) {
      long term = 0;
      if (t.kind == Token::Kind::Number) {
        term = t.value;
      } else if (t.kind == Token::Kind::Word) {
        if (auto it = script.defines.find(t.text); it != script.defines.end())
          term = it->second;
        else if (!known_constant(t.text, term)) {
          error = at_line(t.line) + "unknown name '" + t.text + "'";
          return false;
        }
      } else {
        error = at_line(t.line) + "value expected before '" + t.text + "'";
        return false;
      }
      value = op == '+' ? value + term : (value | term);
      want_term = false;
    } else if (t.kind == Token::Kind::Punct && (t.text == "|" || t.text == "+")) {
      op = t.text[0];
      want_term = true;
    } else {
      error = at_line(t.line) + "'|' expected before '" + t.text + "'";
      return false;
    }
  }
  // Catches a field that ends in an operator, such as "1 |".
  if (want_term) {
    error = at_line(field.back().line) + "value expected at the end";
    return false;
  }
  return true;
}

}  // namespace pm::detail::rc
