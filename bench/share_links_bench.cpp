// Prints how long a subscription of 1000 servers takes to parse in each
// format; the link list beside its floor, the same links read as a plain JSON
// array of strings. Not a test: it asserts nothing and only reports figures.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/base64/base64.h"
#include "app/core/share_links/subscription_parser.h"
#include "bench/figures.h"

namespace {

using orvantis::links::ParseSubscription;

// Cycles through four link kinds, so 1000 links hold 250 of each. The counter goes into the names
// and into ports or passwords, which keeps the links distinct: numbers 0 and 500 share a vless
// host but have ports 1000 and 1500.
std::string LinkList(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0:
        text += "vless://b831381d-6324-4d53-ad4f-8cda48b30811@203.0.113." + std::to_string(i % 250) + ":" +
                std::to_string(1000 + i) +
                "?encryption=none&flow=xtls-rprx-vision&security=reality&sni=www.example.org&fp=chrome"
                "&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp"
                "#%F0%9F%87%B3%F0%9F%87%B1%20%D0%9D%D0%B8%D0%B4%D0%B5%D1%80%D0%BB%D0%B0%D0%BD%D0%B4%D1%8B%20" +
                n;
        break;
      case 1:
        text +=
            "trojan://pw" + n + "@tr" + n + ".example.com:443?type=ws&path=%2Fws&host=h.example&sni=h.example#T" + n;
        break;
      case 2:
        text += "ss://YWVzLTI1Ni1nY206czNjcjN0Py8-@198.51.100.7:" + std::to_string(2000 + i) + "#ss" + n;
        break;
      default:
        text += "hysteria2://pw" + n + "@hy.example.net:443?sni=hy.example.net#hy" + n;
        break;
    }
    text += "\n";
  }
  return text;
}

// Each proxy is a one-line flow mapping under a single `proxies` key, with a name outside ASCII,
// so quoted multi-byte text is part of the work measured.
std::string ProxyList(int count) {
  std::string text = "proxies:\n";
  for (int i = 0; i < count; ++i) {
    text += "  - {name: \"Сервер " + std::to_string(i) +
            "\", type: vless, server: s.example, port: " + std::to_string(1000 + i) +
            ", uuid: b831381d-6324-4d53-ad4f-8cda48b30811, tls: true, network: ws, servername: s.example,"
            " ws-opts: {path: /ws, headers: {Host: s.example}}}\n";
  }
  return text;
}

// One array of full client configs, each with a single trojan outbound. The comma goes before
// every element but the first, because JSON allows no trailing one.
std::string ConfigArray(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    text += std::string(i ? "," : "") + R"({"remarks": "r)" + std::to_string(i) +
            R"(", "outbounds": [{"tag": "proxy", "protocol": "trojan", "settings": {"servers": [
              {"address": "t.example", "port": )" +
            std::to_string(1000 + i) +
            R"(, "password": "pw"}]}, "streamSettings": {"network": "tcp", "security": "tls"}}]})";
  }
  return text + "]";
}

constexpr int kRounds = 20;

// Milliseconds per round of `work`, which answers how many entries it read.
template <typename Work>
double MillisecondsPerRound(Work work, std::size_t& entries) {
  // A steady clock, so a change of the system time cannot bend the figure. The result is the mean,
  // not the median: 100 ms over 20 rounds give 5 ms.
  const auto start = std::chrono::steady_clock::now();
  // Every round overwrites the count, so the caller sees the last round's. Handing it out also
  // keeps the result of the work in use.
  for (int round = 0; round < kRounds; ++round) entries = work();
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kRounds;
}

// The text is built by the caller, so only parsing is timed. The printed entry count shows whether
// the parser read as many servers as were generated.
double Measure(const char* name, const std::string& text) {
  std::size_t entries = 0;
  const double ms = MillisecondsPerRound([&] { return ParseSubscription(text).size(); }, entries);
  std::printf("parse %-22s %4zu entries, %8zu bytes: %7.2f ms\n", name, entries, text.size(), ms);
  return ms;
}

// The same link lines as one JSON array of strings.
std::string AsJsonArray(const std::string& links) {
  nlohmann::json array = nlohmann::json::array();
  std::istringstream lines(links);
  // getline yields no empty string after the final newline, so 1000 lines become exactly 1000
  // array elements.
  for (std::string line; std::getline(lines, line);) array.push_back(line);
  return array.dump();
}

}  // namespace

int main() {
  const std::string links = LinkList(1000);
  const double linksMs = Measure("1000 links", links);
  const std::string json = AsJsonArray(links);
  std::size_t strings = 0;
  const double jsonMs = MillisecondsPerRound([&] { return nlohmann::json::parse(json).size(); }, strings);
  orvantis::bench::printBesideFloor("parse 1000 links", linksMs, "the same bytes as a JSON array, nlohmann", jsonMs,
                                    orvantis::bench::Goal::atMost(20.0));
  Measure("1000 links in Base64", orvantis::base64::encode(links, orvantis::base64::Alphabet::standard, orvantis::base64::Padding::with));
  Measure("1000 YAML proxies", ProxyList(1000));
  Measure("1000 JSON configs", ConfigArray(1000));
  return 0;
}
