// Steam's KeyValues text: values, blocks, quoting, comments, and the texts
// that must read as empty.

#include <gtest/gtest.h>

#include <string>

#include "plugin/platform/key_values.h"

namespace orvantis::platform {
namespace {

// key=value; and key{...} in file order.
std::string Render(const std::vector<KeyValue>& pairs) {
  // A block calls Render again on its children, so braces in the result mirror the nesting of the
  // tree; a block without children gives key{}. An empty list gives an empty string, which is how
  // the table below states that a text was refused.
  std::string out;
  for (const KeyValue& pair : pairs) {
    out += pair.key;
    if (pair.block) {
      out += '{';
      out += Render(pair.children);
      out += '}';
    } else {
      out += '=';
      out += pair.value;
      out += ';';
    }
  }
  return out;
}

// The leaf pair sits inside the innermost block, so depth counts blocks only: Nested(2) gives "k"
// { "k" { "leaf" "1" } } and needs two levels.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "\"k\" { ";
  text += "\"leaf\" \"1\" ";
  for (int i = 0; i < depth; ++i) text += "} ";
  return text;
}

// What Render gives for Nested(depth) when it is accepted, so Nested(2) matches k{k{leaf=1;}}.
std::string NestedRendered(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "k{";
  text += "leaf=1;";
  for (int i = 0; i < depth; ++i) text += "}";
  return text;
}

// A fault anywhere empties the whole result: in the stray brace case the complete pair before the
// brace is lost too. The 32 and 33 level rows pin both sides of the nesting limit.
TEST(KeyValues, ReadsWhatSteamWrites) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"manifest", "\"AppState\"\n{\n\t\"appid\"\t\"620\"\n\t\"name\"\t\t\"Portal 2\"\n}\n",
       "AppState{appid=620;name=Portal 2;}"},
      {"doubled backslashes are one", R"("path" "D:\\Games\\Steam")", R"(path=D:\Games\Steam;)"},
      {"an escaped quote stays in the string", R"("name" "say \"hi\"")", R"(name=say "hi";)"},
      {"other backslashes are kept", R"("a" "x\ny")", R"(a=x\ny;)"},
      {"comments end at the line", "// head\n\"a\" \"1\" // tail \"b\" \"2\"\n\"c\" \"3\"", "a=1;c=3;"},
      {"bare words and the older library layout", "libraryfolders { 1 E:\\Lib contentstatsid 7 }",
       "libraryfolders{1=E:\\Lib;contentstatsid=7;}"},
      {"braces end a bare word", "a{b c}", "a{b=c;}"},
      {"32 levels", Nested(32), NestedRendered(32)},
      {"33 levels", Nested(33), ""},
      {"an unterminated string", "\"a\" \"open", ""},
      {"an unclosed block", "\"a\" { \"b\" \"1\"", ""},
      {"a stray closing brace", "\"a\" \"1\" }", ""},
      {"a key without value", "\"a\"", ""},
      {"a block where a key belongs", "{ \"a\" \"1\" }", ""},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(ParseKeyValues(c.text)), c.expected) << c.name;
}

TEST(KeyValues, KeysAreFoundInAnyLetterCase) {
  const std::vector<KeyValue> file = ParseKeyValues("\"AppState\" { \"Name\" \"Portal\" \"sub\" { } }");
  const KeyValue* state = FindKey(file, "appstate");
  // Stops the test on a null result, because the next lines go through the pointer.
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(ValueOf(state->children, "NAME"), "Portal");
  EXPECT_EQ(ValueOf(state->children, "sub"), "");  // a block is no value
  EXPECT_EQ(FindKey(file, "missing"), nullptr);
}

TEST(KeyValues, ReadsNoMoreThanTheTokenLimit) {
  std::string text;
  // Two tokens a round, so the text fills the limit without passing it. Every pair has the key k,
  // and the size check therefore also shows that repeated keys are kept as separate entries.
  for (std::size_t i = 0; i < kMostKeyValueTokens / 2; ++i) text += "k v ";
  EXPECT_EQ(ParseKeyValues(text).size(), kMostKeyValueTokens / 2);
  // One more pair lies past the limit: its key would end the text unpaired.
  EXPECT_EQ(ParseKeyValues(text + "last").size(), kMostKeyValueTokens / 2);
}

}  // namespace
}  // namespace orvantis::platform
