#pragma once

#include <curl/curl.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "site/sample_site.h"

namespace zendra::site::testing {

// A plain HTTPS client for the site: the certificate is made at run time, so it is not
// verified.
inline std::unique_ptr<httplib::SSLClient> ClientFor(const SampleSite& site) {
  auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", site.Port());
  client->enable_server_certificate_verification(false);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  // Room for a busy machine; a site that never answers is ended by the test runner's limit.
  client->set_read_timeout(300, 0);
  client->set_write_timeout(300, 0);
  return client;
}

inline httplib::Result PostForm(httplib::SSLClient& client, const std::string& path,
                                const std::string& body) {
  return client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
}

// The header lines of the answer to a GET of path, in the order they came over the wire, read
// with libcurl: the HTTP library's own client refuses an answer with about 100 header lines or
// more from 0.18 on.
inline std::vector<std::string> HeaderLinesOf(const SampleSite& site, const std::string& path) {
  std::vector<std::string> lines;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return lines;
  const std::string url = "https://127.0.0.1:" + std::to_string(site.Port()) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &lines);
  using Collect = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  const Collect collect = [](char* data, std::size_t size, std::size_t count, void* sink) {
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) static_cast<std::vector<std::string>*>(sink)->push_back(line);
    return size * count;
  };
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                   static_cast<Collect>([](char*, std::size_t size, std::size_t count, void*) {
                     return size * count;
                   }));
  if (curl_easy_perform(curl) != CURLE_OK) lines.clear();
  curl_easy_cleanup(curl);
  return lines;
}

// Every piece between the two markers, leftmost first and shortest, as the browser cuts
// them out.
inline std::vector<std::string> Between(const std::string& text, const std::string& left,
                                        const std::string& right) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    const auto start = text.find(left, from);
    if (start == std::string::npos) break;
    const auto end = text.find(right, start + left.size());
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(start + left.size(), end - start - left.size()));
    from = end + right.size();
  }
  return pieces;
}

}  // namespace zendra::site::testing
