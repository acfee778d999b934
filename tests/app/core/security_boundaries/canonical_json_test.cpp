// The byte form the update manifest's signature covers.

#include "app/core/security_boundaries/canonical_json.h"

#include <gtest/gtest.h>

namespace orvantis::security {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(CanonicalJsonValue, Cases) {
  const struct {
    const char* document;
    const char* canonical;
  } cases[] = {
      {R"({"b": 1, "a": 2})", R"({"a":2,"b":1})"},
      {R"({"z": {"y": 1, "x": [{"d": 1, "c": 2}, []]}, "a": null})",
       R"({"a":null,"z":{"x":[{"c":2,"d":1},[]],"y":1}})"},
      {R"([3, 1, 2])", R"([3,1,2])"},  // lists keep their order
      {R"({})", R"({})"},
      {R"({"B": 1, "a": 2, "_": 3, "aa": 4})", R"({"B":1,"_":3,"a":2,"aa":4})"},  // code-unit order, not alphabetic
      {R"({"é": 1, "z": 2})", R"({"z":2,"é":1})"},
      {R"(true)", R"(true)"},
      {R"(null)", R"(null)"},
      {R"(-7)", R"(-7)"},
      {R"(9007199254740993)", R"(9007199254740993)"},  // beyond a double's exact integers
      {R"(1.5)", R"(1.5)"},
      {R"("ключ \"q\" \\ / \n \u0001")", R"("ключ \"q\" \\ / \n \u0001")"},
      {R"({"k\"ey": "v"})", R"({"k\"ey":"v"})"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(canonicalJsonValue(ordered_json::parse(testCase.document)), testCase.canonical) << testCase.document;
    EXPECT_EQ(canonicalJsonValue(json::parse(testCase.document)), testCase.canonical) << testCase.document;
  }
}

TEST(CanonicalJsonValue, SortsByUtf16CodeUnitsNotUtf8Bytes) {
  // U+1F600 is the surrogate pair D83D DE00, before U+FB01 in UTF-16 though
  // after it in UTF-8.
  const ordered_json value = {{"\xEF\xAC\x81", 1}, {"\xF0\x9F\x98\x80", 2}};
  EXPECT_EQ(canonicalJsonValue(value), "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xAC\x81\":1}");
}

TEST(CanonicalJsonValue, InsertionOrderDoesNotMatter) {
  const ordered_json first = ordered_json::parse(R"({"version":2,"sequence":7,"windows":{"url":"u","sha256":"s"}})");
  const ordered_json second = ordered_json::parse(R"({"windows":{"sha256":"s","url":"u"},"sequence":7,"version":2})");
  EXPECT_EQ(canonicalJsonValue(first), canonicalJsonValue(second));
  EXPECT_EQ(canonicalJsonValue(first), R"({"sequence":7,"version":2,"windows":{"sha256":"s","url":"u"}})");
}

}  // namespace
}  // namespace orvantis::security
