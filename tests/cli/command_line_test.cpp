/*
 * Runs the command line end to end against the sample site and checks its output byte for byte in
 * text, tsv and json, along with the exact requests each command sends, its exit status and its
 * messages. Site failures and broken lists end with kExitNoCatalogue; usage mistakes and picks
 * that name nothing end with kExitUsage. Custom responders and FailDetails put the site's faults
 * in place, and help, version and terminal progress are checked last.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/cli/subcommand.h"
#include "tests/cli/cli_fixture.h"

namespace zendra::cli {
namespace {

using Lines = std::vector<std::string>;

// Every command's request log starts with these two lines; Plus appends the steps a command takes
// after them.
const Lines kHomePage{"GET /", "GET /"};

// A device that takes nothing, as a full disk.
class FailingBuffer : public std::streambuf {
 protected:
  // The stream has no buffer space of its own, so each character goes to overflow, and returning
  // eof makes every write fail and sets the stream's badbit.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// Takes the lines by value, so kHomePage itself is never changed.
Lines Plus(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST_F(CommandLineTest, CategoriesAsTextTsvAndJson) {
  const CommandResult text = Run({"categories"});
  EXPECT_EQ(text.status, kExitSuccess);
  // Text output pads each column to its widest cell plus two spaces: the ID column takes four
  // columns ("ID" is 2 wide), the id column five ("c-1" is 3 wide).
  EXPECT_EQ(text.out,
            "ID  id   软件类目\n"
            "1   c-1  系统\n"
            "2   c-2  办公\n"
            "3   c-3  空类\n");
  EXPECT_EQ(text.err, "");
  // Only the home page, with its redirect handshake.
  EXPECT_EQ(RequestLines(), kHomePage);

  // Tab-separated rows carry no title line.
  EXPECT_EQ(Run({"categories", "--format", "tsv"}).out,
            "1\tc-1\t系统\n2\tc-2\t办公\n3\tc-3\t空类\n");
  const auto json = nlohmann::ordered_json::parse(Run({"--format=json", "categories"}).out);
  // Each object's keys are the text output's column titles, with the row number as a string under
  // "ID".
  EXPECT_EQ(json, nlohmann::ordered_json::parse(R"([{"ID":"1","id":"c-1","软件类目":"系统"},
      {"ID":"2","id":"c-2","软件类目":"办公"},{"ID":"3","id":"c-3","软件类目":"空类"}])"));
}

TEST_F(CommandLineTest, EachListTakesOnlyTheStepsItNeeds) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    Lines requests;
  };
  // Picks left out default to the first entry of each list (c-1, p-1, l-1); a pick may be a name
  // (办公), an id (c-2) or a row number (2). For example "files --language English" asks Index c-1,
  // GetLang p-1, GetList with lang=l-2, then one GetProduct per file, here only f-4.
  const std::vector<Case> cases{
      {{"products"},
       "ID  id   软件名称\n1   p-1  Zendra 服务器 2019\n2   p-2  Orbis Studio 2012\n",
       Plus(kHomePage, {"POST /Category/Index id=c-1"})},
      {{"products", "--category", "办公"},
       "ID  id   软件名称\n1   p-3  Lumen Office\n",
       Plus(kHomePage, {"POST /Category/Index id=c-2"})},
      // The languages without the files the window would load next.
      {{"languages"},
       "ID  id   语言版本\n1   l-1  简体中文\n2   l-2  English\n",
       Plus(kHomePage, {"POST /Category/Index id=c-1", "POST /Category/GetLang id=p-1"})},
      {{"languages", "--category", "c-2", "--product", "Lumen Office"},
       "ID  id   语言版本\n1   l-3  繁體中文\n",
       Plus(kHomePage, {"POST /Category/Index id=c-2", "POST /Category/GetLang id=p-3"})},
      {{"files", "--language", "English", "--format", "tsv"},
       "1\tzd_server_2019_en.iso\t" + std::string(40, 'D') + "\t1500\t2019-12-01\t" +
           site_.BaseUrl() + "download/zd_server_2019_en.iso\n",
       Plus(kHomePage, {"POST /Category/Index id=c-1", "POST /Category/GetLang id=p-1",
                        "POST /Category/GetList id=p-1&lang=l-2&filter=true",
                        "POST /Category/GetProduct id=f-4"})},
      {{"link", "--file", "服务器_arm.iso"},
       site_.BaseUrl() + "download/服务器_arm.iso\n",
       Plus(kHomePage, {"POST /Category/Index id=c-1", "POST /Category/GetLang id=p-1",
                        "POST /Category/GetList id=p-1&lang=l-1&filter=true",
                        "POST /Category/GetProduct id=f-1", "POST /Category/GetProduct id=f-2",
                        "POST /Category/GetProduct id=f-3"})},
      {{"sha1", "--category", "2", "--file", "1"},
       std::string(40, 'E') + "\n",
       Plus(kHomePage, {"POST /Category/Index id=c-2", "POST /Category/GetLang id=p-3",
                        "POST /Category/GetList id=p-3&lang=l-3&filter=true",
                        "POST /Category/GetProduct id=f-5"})},
  };
  for (const Case& c : cases) {
    // Cleared per case so each log holds only that command's requests.
    site_.ClearLog();
    const CommandResult result = Run(c.arguments);
    const std::string line = testing::PrintToString(c.arguments);
    // The error text is added so a failed status shows its reason.
    EXPECT_EQ(result.status, kExitSuccess) << line << result.err;
    EXPECT_EQ(result.out, c.out) << line;
    EXPECT_EQ(result.err, "") << line;
    EXPECT_EQ(RequestLines(), c.requests) << line;
  }
}

TEST_F(CommandLineTest, FilesAsTextAndJsonShowTheWindowsColumns) {
  const CommandResult text = Run({"files"});
  ASSERT_EQ(text.status, kExitSuccess) << text.err;
  const std::string base = site_.BaseUrl() + "download/";
  const std::string a(40, 'A'), b(40, 'B'), c(40, 'C');
  // Columns are padded by display width, a CJK character counting two: "服务器_arm.iso" is 3×2+8 = 14
  // columns, and with the widest name at 25 plus two spaces it gets 13 spaces of padding, as "文件名"
  // (6 columns) gets 21.
  EXPECT_EQ(text.out,
            "ID  文件名                     SHA1                                      文件大小    "
            "发布时间    下载链接\n"
            "1   zd_server_2019_cn.iso      " +
                a + "  4781506560  2019-11-27  " + base +
                "zd_server_2019_cn.iso\n"
                "2   zd_server_2019_cn_x86.iso  " +
                b + "  3100000000  2019-11-28  " + base +
                "zd_server_2019_cn_x86.iso\n"
                "3   服务器_arm.iso             " +
                c + "  2900000000  2019-11-29  " + base + "服务器_arm.iso\n");

  const auto json = nlohmann::ordered_json::parse(Run({"files", "--format", "json"}).out);
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[2], nlohmann::ordered_json::parse(
                         R"({"ID":"3","文件名":"服务器_arm.iso","SHA1":")" + c +
                         R"(","文件大小":"2900000000","发布时间":"2019-11-29","下载链接":")" +
                         base + R"(服务器_arm.iso"})"));
  // The keys are collected in order, so this checks the order they are written in, not only which
  // keys there are.
  std::vector<std::string> keys;
  for (const auto& item : json[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (Lines{"ID", "文件名", "SHA1", "文件大小", "发布时间", "下载链接"}));

  // A command that yields one value prints one object holding just that column, not an array.
  EXPECT_EQ(Run({"link", "--file", "2", "--format", "json"}).out,
            "{\n  \"下载链接\": \"" + base + "zd_server_2019_cn_x86.iso\"\n}\n");
}

TEST_F(CommandLineTest, EmptyListsAtTheEndOfTheCascadeAreNoError) {
  const CommandResult products = Run({"products", "--category", "空类", "--format", "json"});
  EXPECT_EQ(products.status, kExitSuccess);
  // An empty list that was the one asked for is success: json prints an empty array.
  EXPECT_EQ(products.out, "[]\n");
  const CommandResult languages = Run({"languages", "--product", "Orbis Studio 2012"});
  EXPECT_EQ(languages.status, kExitSuccess);
  // An empty text list prints nothing, not even its title line.
  EXPECT_EQ(languages.out, "");
  site_.SetResponder([](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/Category/GetList") return std::nullopt;
    // Answers every GetList with an empty result while the other paths keep the catalogue's
    // answers.
    return site::Reply{.body = R"({"result":[]})"};
  });
  const CommandResult files = Run({"files", "--format", "json"});
  EXPECT_EQ(files.status, kExitSuccess) << files.err;
  EXPECT_EQ(files.out, "[]\n");
}

// A query the site failed is no empty list: whatever asked for it ends with status 1 and
// the reason, and prints nothing.
TEST_F(CommandLineTest, AFailedQueryIsNoEmptyList) {
  // Named with the process id so runs at the same time do not share it; the file exists for the
  // verify command's argument.
  const std::filesystem::path image =
      std::filesystem::temp_directory_path() / ("zendra-cli-" + std::to_string(getpid()) + ".iso");
  { std::ofstream(image) << "abc"; }
  const struct {
    std::string path;
    std::vector<std::string> arguments;
    std::string failed;  // the message up to the reason
  } commands[] = {
      {"/Category/Index", {"products"}, "cannot read the products of category \"系统\""},
      {"/Category/GetLang",
       {"languages"},
       "cannot read the languages of product \"Zendra 服务器 2019\""},
      {"/Category/GetList", {"files"}, "cannot read the files of language \"简体中文\""},
      {"/Category/GetList",
       {"link", "--file", "1"},
       "cannot read the files of language \"简体中文\""},
      {"/Category/GetList",
       {"verify", image.string()},
       "cannot read the files of language \"简体中文\""},
  };
  const struct {
    site::Reply reply;
    std::string reason;
  } faults[] = {
      {{.dropConnection = true}, "no answer from the site"},
      {{.status = 500}, "HTTP status 500"},
      {{.status = 302, .headers = {{"Location", "/loop"}}}, "too many redirects"},
      {{.body = "<html>maintenance</html>", .contentType = "text/html"},
       "no catalogue in the answer"},
  };
  // Every command meets every fault: five commands by four faults, twenty runs, with the log
  // cleared before each.
  for (const auto& command : commands) {
    for (const auto& fault : faults) {
      site_.SetResponder([&](const site::LoggedRequest& request) -> std::optional<site::Reply> {
        // The redirect target /loop gets the same 302, so that fault keeps redirecting until the
        // command gives up.
        if (request.path != command.path && request.path != "/loop") return std::nullopt;
        return fault.reply;
      });
      site_.ClearLog();
      const CommandResult result = Run(command.arguments);
      SCOPED_TRACE(testing::PrintToString(command.arguments) + " / " + fault.reason);
      EXPECT_EQ(result.status, kExitNoCatalogue);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "zendra: " + command.failed + ": " + fault.reason + "\n");
      // Asked once, and nothing after it.
      const auto lines = RequestLines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& line) {
                                return line.find(command.path) != std::string::npos;
                              }),
                1);
      EXPECT_EQ(lines.back().find("GetProduct"), std::string::npos) << lines.back();
    }
  }
  std::filesystem::remove(image);
}

// The port of a socket that was bound and closed again: nothing listens there.
int ClosedPort() {
  // The zeroed address leaves port 0, so bind takes a free port the kernel chooses; getsockname
  // reads it back before the socket is closed.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

TEST_F(CommandLineTest, SiteFailuresExitWithOneAndTheReason) {
  const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  // RunAgainst, so the closed port is the only base address given.
  const CommandResult unreachable = RunAgainst({"categories", "--base-url", closed});
  EXPECT_EQ(unreachable.status, kExitNoCatalogue);
  EXPECT_EQ(unreachable.out, "");
  EXPECT_EQ(unreachable.err, "zendra: no catalogue from " + closed + ": site unreachable\n");

  // Every request, the home page's too, gets 503, so the failure is reported against the base
  // address rather than against a list.
  site_.SetResponder([](const site::LoggedRequest&) {
    return site::Reply{.status = 503, .body = "busy", .contentType = "text/plain"};
  });
  const CommandResult busy = Run({"files"});
  EXPECT_EQ(busy.status, kExitNoCatalogue);
  EXPECT_EQ(busy.err, "zendra: no catalogue from " + site_.BaseUrl() + ": HTTP status 503\n");

  site_.SetResponder([](const site::LoggedRequest&) {
    return site::Reply{.body = "<html><body>maintenance</body></html>", .contentType = "text/html"};
  });
  const CommandResult empty = Run({"categories", "--format", "json"});
  EXPECT_EQ(empty.status, kExitNoCatalogue);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err,
            "zendra: no catalogue from " + site_.BaseUrl() + ": no catalogue in the answer\n");
  // Back to the catalogue's own answers for the cases below.
  site_.SetResponder(nullptr);

  // Each command needs to pick from a list that is empty, so it cannot go on: "languages
  // --category 3" needs a product of 空类, which has none. Empty lists that were themselves the ones
  // asked for succeed instead.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"languages", "--category", "3"}, "zendra: category \"空类\" has no products\n"},
      {{"files", "--product", "p-2"}, "zendra: product \"Orbis Studio 2012\" has no languages\n"},
      {{"link", "--product", "p-2", "--file", "1"},
       "zendra: product \"Orbis Studio 2012\" has no languages\n"},
  };
  for (const auto& [arguments, err] : cases) {
    const CommandResult result = Run(arguments);
    EXPECT_EQ(result.status, kExitNoCatalogue) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
  }
}

TEST_F(CommandLineTest, AFileListThatBreaksOffPrintsItsRowsAndFails) {
  // The second file's details fail, so one row of three was read.
  site_.FailDetails(2, site::DetailsFault::Fail);
  const CommandResult files = Run({"files", "--format", "tsv"});
  EXPECT_EQ(files.status, kExitNoCatalogue);
  // A starts-with check: rfind from position 0 matches only at the start.
  EXPECT_EQ(files.out.rfind("1\tzd_server_2019_cn.iso\t", 0), 0u);
  // Only the row read before the break is printed.
  EXPECT_EQ(std::count(files.out.begin(), files.out.end(), '\n'), 1);
  EXPECT_EQ(files.err,
            "zendra: only 1 of 3 file details could be read (HTTP status 500); the list ends "
            "there\n");

  // The file asked for lies beyond the break: the site's fault, not a usage error.
  site_.FailDetails(2, site::DetailsFault::Script);
  const CommandResult link = Run({"link", "--file", "服务器_arm.iso"});
  EXPECT_EQ(link.status, kExitNoCatalogue);
  EXPECT_EQ(link.err,
            "zendra: only 1 of 3 file details could be read (no catalogue in the answer); the "
            "list ends there\n");
  // One before the break is still found.
  site_.FailDetails(2, site::DetailsFault::Truncate);
  EXPECT_EQ(Run({"sha1", "--file", "1"}).out, std::string(40, 'A') + "\n");
}

TEST_F(CommandLineTest, UsageErrorsExitWithTwoBeforeAnyRequest) {
  // The empty list has no command, though Run still appends --base-url.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"catalog"},
                                             {"files", "--format", "yaml"},
                                             {"link"},
                                             {"categories", "--file", "1"}}) {
    const CommandResult result = Run(arguments);
    EXPECT_EQ(result.status, kExitUsage) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    // Every usage error ends with this hint line, after whatever message came first.
    EXPECT_NE(result.err.find("\nTry 'zendra --help' for more information.\n"), std::string::npos);
  }
  // Not even the home page was asked for.
  EXPECT_TRUE(site_.Log().empty());
}

TEST_F(CommandLineTest, PicksThatNameNothingOrTooMuchExitWithTwo) {
  // A name that matches no category: the error lists the choices as a table indented two spaces,
  // with "name" as its last title.
  const CommandResult unknown = Run({"products", "--category", "Office"});
  EXPECT_EQ(unknown.status, kExitUsage);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "zendra: unknown category \"Office\"; choose one of:\n"
            "  ID  id   name\n"
            "  1   c-1  系统\n"
            "  2   c-2  办公\n"
            "  3   c-3  空类\n");
  // No request for a list that was never picked.
  EXPECT_EQ(RequestLines(), kHomePage);

  // There are three files, so row 4 names nothing; the message is checked only at its start.
  const CommandResult file = Run({"sha1", "--file", "4"});
  EXPECT_EQ(file.status, kExitUsage);
  EXPECT_EQ(file.err.rfind("zendra: unknown file \"4\"; choose one of:\n", 0), 0u) << file.err;
}

TEST_F(CommandLineTest, HelpAndVersion) {
  const CommandResult help = RunAgainst({"--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_EQ(help.err, "");
  // Every subcommand appears at the start of a line indented two spaces.
  for (const Subcommand& command : Subcommands()) {
    EXPECT_NE(help.out.find("\n  " + std::string(command.name)), std::string::npos) << command.name;
  }
  // The link usage line, with its optional picks in brackets and --file taking a name or a row.
  EXPECT_NE(help.out.find("  link [--category C] [--product P] [--language L] --file NAME|ROW\n"),
            std::string::npos)
      << help.out;
  const CommandResult version = RunAgainst({"-V"});
  EXPECT_EQ(version.status, kExitSuccess);
  EXPECT_EQ(version.out.rfind("zendra ", 0), 0u);

  // Neither passes for written when it was not.
  for (const char* option : {"--help", "--version"}) {
    FailingBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    // A failed write is reported with status 1 and a message on the error stream, not with status
    // 0.
    EXPECT_EQ(RunCommandLine({option}, {out, err, false}), kExitNoCatalogue) << option;
    EXPECT_EQ(err.str(), "zendra: cannot write the output\n") << option;
  }
}

TEST_F(CommandLineTest, ProgressOnlyOnATerminal) {
  const CommandResult piped = Run({"files"});
  EXPECT_EQ(piped.err, "");

  const CommandResult terminal = Run({"files"}, true);
  EXPECT_EQ(terminal.status, kExitSuccess);
  EXPECT_EQ(terminal.out, piped.out);
  // On a terminal each step returns the cursor and clears the line (\r then ESC [K) before writing
  // 文件详情 n/3, from 0/3 to 3/3, and a last clear leaves the line empty; standard output matches the
  // piped run.
  EXPECT_EQ(
      terminal.err,
      "\r\x1b[K文件详情 0/3\r\x1b[K文件详情 1/3\r\x1b[K文件详情 2/3\r\x1b[K文件详情 3/3\r\x1b[K");
  // Nothing to show for the lists that load in one request.
  EXPECT_EQ(Run({"languages"}, true).err, "");
}

}  // namespace
}  // namespace zendra::cli
