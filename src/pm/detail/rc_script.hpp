#pragma once
// Reading of resource scripts: the text is cut into tokens and grouped into
// statements, each a header line with an optional BEGIN ... END (or { })
// block of further statements. What a statement means is decided by its
// first word, elsewhere (menus now; dialogs and help tables use the same
// tree).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pm::detail::rc {

struct Token {
  enum class Kind { Word, Number, String, Punct };
  Kind kind;
  std::string text;  // a string's text without quotes, escapes resolved
  long value = 0;    // a number's value
  int line = 0;
};

struct Statement {
  int line = 0;
  std::vector<Token> head;
  bool has_body = false;
  std::vector<Statement> body;

  // The first word, upper-cased ("" when the header starts otherwise).
  std::string keyword() const;
};

struct Script {
  std::vector<Statement> statements;
  std::map<std::string, long> defines;  // from #define lines
};

struct ParseResult {
  Script script;
  std::string error;  // empty on success; names the line
  bool ok() const { return error.empty(); }
};

ParseResult parse(std::string_view text);

// The comma-separated fields of a header after its first `skip` tokens.
std::vector<std::vector<Token>> fields(const Statement& statement, std::size_t skip);

// Value of a field: numbers, #defined names and known constant names,
// joined by '|' or '+'. False with `error` set when it cannot be read.
bool evaluate(const std::vector<Token>& field, const Script& script, long& value, std::string& error);

// Value of a known constant (MIS_TEXT, MIA_CHECKED and the like).
bool known_constant(const std::string& name, long& value);

}  // namespace pm::detail::rc
