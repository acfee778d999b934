/*
 * Builds and reads DNS messages as raw byte strings, all numbers in network byte order. DnsQuery
 * and DnsAnswer append field after field, and an answer copies the query's id and question.
 * DnsQuestion and DnsAnswerAddress check the header first, then use QuestionName to find where the
 * variable-length name ends, since later offsets depend on it.
 */
#include "tests/plugin/tunnel/dns_message.h"

#include <arpa/inet.h>

namespace orvantis::testing {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint16_t kTypeA = 1;
constexpr std::uint16_t kClassIn = 1;

void PutShort(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xff);
}

// Reads two bytes, so callers must have checked that at + 1 is inside the message. The casts stop
// bytes from 0x80 up being sign-extended.
std::uint16_t ShortAt(const std::string& message, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(message[at]) << 8) |
                                    static_cast<unsigned char>(message[at + 1]));
}

// The question's name and the offset just past it (its type and class follow).
std::optional<std::pair<std::string, std::size_t>> QuestionName(const std::string& message) {
  std::string name;
  std::size_t at = kHeaderSize;
  while (at < message.size()) {
    const std::size_t length = static_cast<unsigned char>(message[at++]);
    if (length == 0) return std::pair{name, at};
    // Lengths above 63 are not plain labels; compression pointers fall in that range and are
    // refused here.
    if (length > 63 || at + length > message.size()) return std::nullopt;
    if (!name.empty()) name += '.';
    name += message.substr(at, length);
    at += length;
  }
  return std::nullopt;
}

}  // namespace

std::string DnsQuery(std::uint16_t id, const std::string& name) {
  std::string query;
  PutShort(query, id);
  PutShort(query, 0x0100);  // recursion desired
  PutShort(query, 1);       // one question
  PutShort(query, 0);
  PutShort(query, 0);
  PutShort(query, 0);
  // Each label is preceded by its length: "example.com" becomes 7, "example", 3, "com", then the
  // closing zero. With the header and the type and class, that makes 12 + 13 + 4 = 29 bytes.
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t dot = name.find('.', start);
    const std::string label = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    query += static_cast<char>(label.size());
    query += label;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  query += '\0';
  PutShort(query, kTypeA);
  PutShort(query, kClassIn);
  return query;
}

std::optional<std::string> DnsQuestion(const std::string& query) {
  if (query.size() < kHeaderSize || (query[2] & 0x80) != 0 || ShortAt(query, 4) != 1) return std::nullopt;
  const auto question = QuestionName(query);
  // The 4 covers type and class, so the type is read only when both are present.
  if (!question || question->second + 4 > query.size() || ShortAt(query, question->second) != kTypeA) {
    return std::nullopt;
  }
  return question->first;
}

std::string DnsAnswer(const std::string& query, const std::string& address) {
  const auto question = QuestionName(query);
  const std::size_t questionEnd = question ? question->second + 4 : kHeaderSize;
  std::string answer = query.substr(0, 2);
  PutShort(answer, address.empty() ? 0x8183 : 0x8180);  // a response, recursion available; name error
  PutShort(answer, 1);
  PutShort(answer, address.empty() ? 0 : 1);
  PutShort(answer, 0);
  PutShort(answer, 0);
  answer += query.substr(kHeaderSize, questionEnd - kHeaderSize);
  if (address.empty()) return answer;
  // The top two bits mark a pointer and the rest is the offset 12 (0x0c), where the question's
  // name starts right after the header.
  PutShort(answer, 0xc00c);  // the name, by a pointer to the question
  PutShort(answer, kTypeA);
  PutShort(answer, kClassIn);
  PutShort(answer, 0);
  PutShort(answer, 60);  // seconds to live
  PutShort(answer, 4);
  in_addr parsed{};
  inet_pton(AF_INET, address.c_str(), &parsed);
  // inet_pton has already stored the address in network order, so its bytes go in as they are.
  answer.append(reinterpret_cast<const char*>(&parsed), 4);
  return answer;
}

std::optional<std::string> DnsAnswerAddress(const std::string& answer, std::uint16_t id) {
  if (answer.size() < kHeaderSize || ShortAt(answer, 0) != id || (answer[2] & 0x80) == 0 || ShortAt(answer, 6) == 0) {
    return std::nullopt;
  }
  const auto question = QuestionName(answer);
  if (!question) return std::nullopt;
  std::size_t at = question->second + 4;
  // The record's name: a pointer, or labels.
  if (at < answer.size() && (static_cast<unsigned char>(answer[at]) & 0xc0) == 0xc0) {
    at += 2;
  } else {
    while (at < answer.size() && answer[at] != 0) at += 1 + static_cast<unsigned char>(answer[at]);
    ++at;
  }
  // Type, class, lifetime and data length take 2 + 2 + 4 + 2 = 10 bytes, with the length at offset
  // 8 and the four address bytes after it. This bound also catches an offset that ran past the end
  // above.
  if (at + 10 + 4 > answer.size() || ShortAt(answer, at) != kTypeA || ShortAt(answer, at + 8) != 4) {
    return std::nullopt;
  }
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, answer.data() + at + 10, text, sizeof text);
  return std::string(text);
}

}  // namespace orvantis::testing
