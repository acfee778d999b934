/*
 * Checks that parsed JSON values remember their place in the source text, and that malformed or
 * too deeply nested text is refused.
 */
#include "plugin/engine/json_spans.h"

#include <gtest/gtest.h>

namespace orvantis::engine {
namespace {

TEST(ParseJsonSpans, KeepsWhereEveryValueSits) {
  const std::string text = R"( {"a": [1, "x\"y"], "b": {"c": true}} )";
  const std::optional<JsonSpan> root = ParseJsonSpans(text);
  ASSERT_TRUE(root);
  // The root span leaves out the single space on either side.
  EXPECT_EQ(text.substr(root->begin, root->end - root->begin), text.substr(1, text.size() - 2));
  const JsonSpan& list = *root->Member("a");
  // The span covers the raw text with quotes and backslash, while the text member holds the
  // unescaped string.
  EXPECT_EQ(text.substr(list.items[1].begin, list.items[1].end - list.items[1].begin), R"("x\"y")");
  EXPECT_EQ(list.items[1].text, "x\"y");
  EXPECT_EQ(list.items[0].kind, JsonSpan::Kind::kNumber);
  EXPECT_EQ(root->Member("b")->Member("c")->kind, JsonSpan::Kind::kLiteral);
}

TEST(ParseJsonSpans, RefusesMalformedText) {
  for (const char* text : {"", "{", R"({"a" 1})", R"({"a":1,})", "[1 2]", R"("open)", "tru",
                           "{\"a\":\"\x01\"}", R"({"a":"\q"})", "1 2"}) {
    EXPECT_FALSE(ParseJsonSpans(text)) << text;
  }
  // These 200 nested arrays are well formed, so it is their depth that gets them refused.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_FALSE(ParseJsonSpans(deep));
}

}  // namespace
}  // namespace orvantis::engine
