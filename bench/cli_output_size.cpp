// How much the command line prints for a file list with one huge name among many rows, in
// each format, beside the size of the site's answers it was made from:
//   bench_cli_output_size [--rows N] [--name-length N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "site/catalogue_answers.h"
#include "site/home_page.h"
#include "site/sample_site.h"

namespace {

// Counts what is written and keeps none of it.
class CountingBuffer final : public std::streambuf {
 public:
  // Total characters written since construction, by either path below; nothing is stored, so this
  // measures the output's size without holding it in memory.
  std::size_t Count() const { return count_; }

 protected:
  // With no put area ever set, every single character written reaches here; EOF is not counted,
  // and returning not_eof tells the stream the write succeeded, so it never turns bad.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++count_;
    return traits_type::not_eof(c);
  }
  // Bulk writes bypass overflow and arrive here; returning n reports all n characters as taken.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += static_cast<std::size_t>(n);
    return n;
  }

 private:
  std::size_t count_ = 0;
};

// What the site sends for the home page, the three lists and every file's details.
std::size_t AnswerBytes(const zendra::site::Catalogue& catalogue, const std::string& baseUrl) {
  // Only the first category, product and language are summed: the lists reached by picking the
  // first row of each, which is where the rows and the huge name are put.
  const auto& category = catalogue.categories.front();
  const auto& product = category.products.front();
  const auto& language = product.languages.front();
  std::size_t bytes =
      zendra::site::HomePage(catalogue).size() + zendra::site::ProductsAnswer(&category).size() +
      zendra::site::LanguagesAnswer(&product).size() + zendra::site::FilesAnswer(&language).size();
  // One details answer per file, so this part of the total grows with the row count.
  for (const auto& file : language.files) {
    bytes += zendra::site::DetailsAnswer(&file, baseUrl).size();
  }
  return bytes;
}

double Mb(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 10'000;
  std::size_t nameLength = 1'000'000;
  // Arguments are read as name-value pairs: a trailing name without a value is ignored, unknown
  // names are skipped, and a value that is not a number becomes 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--name-length") == 0)
      nameLength = std::strtoull(argv[i + 1], nullptr, 10);
  }
  // Line buffering makes each table row appear as soon as it is printed, even when standard output
  // is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  zendra::site::Catalogue catalogue = zendra::site::BundledCatalogue();
  zendra::site::SetFirstFileCount(catalogue, rows);
  auto& files = catalogue.categories.front().products.front().languages.front().files;
  // Index size/2 puts the huge name mid-list, e.g. row 5001 of 10,000, so it is neither the first
  // nor the last row.
  files[files.size() / 2].fileName = std::string(nameLength, 'n') + ".iso";
  zendra::site::SampleSite site(catalogue);
  if (!site.Start()) {
    std::fprintf(stderr, "the sample site did not start\n");
    return 1;
  }
  const std::size_t answers = AnswerBytes(site.Content(), site.BaseUrl());
  std::printf("%zu rows, one name of %zu characters; the site's answers: %.2f MB\n", rows,
              nameLength, Mb(answers));
  std::printf("%-34s %14s %10s %8s\n", "command", "output MB", "x answers", "s");

  const std::string url = "--base-url=" + site.BaseUrl();
  const std::vector<std::vector<std::string>> commands{
      {"files", "--format=text", url},
      {"files", "--format=tsv", url},
      {"files", "--format=json", url},
      // Every row listed as a choice on standard error.
      {"sha1", "--file=name:none", url},
  };
  for (const auto& arguments : commands) {
    CountingBuffer outBuffer;
    CountingBuffer errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const auto start = std::chrono::steady_clock::now();
    const int status = zendra::cli::RunCommandLine(arguments, {out, err, false});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Standard error counts too, since the sha1 command prints its list of choices there.
    const std::size_t bytes = outBuffer.Count() + errBuffer.Count();
    // The last column is the output divided by the answers, e.g. 50 MB against 5 MB prints 10.00;
    // sha1's status is never flagged, as it is run for the choices it prints rather than for a
    // digest.
    std::printf("%-34s %14.2f %10.2f %8.1f%s\n", (arguments[0] + " " + arguments[1]).c_str(),
                Mb(bytes), static_cast<double>(bytes) / static_cast<double>(answers), took.count(),
                status == 0 || arguments[0] == "sha1" ? "" : "  (failed)");
  }
  site.Stop();
  return 0;
}
