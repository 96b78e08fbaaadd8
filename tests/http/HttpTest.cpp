// The HTTP client on servers that answer as no good server does.
#include <cstdlib>
#include <gtest/gtest.h>

#include "http/HttpDouble.h"
#include "support/TempFolder.h"
#include "tuning/http/Client.h"

namespace {

using namespace tn::http;
using std::chrono::milliseconds;

constexpr std::size_t kLargest = 100'000;

Options quick() {
  Options options;
  options.requestTime = milliseconds(300);
  options.largestAnswer = kLargest;
  return options;
}

Deadline soon() { return Clock::now() + std::chrono::seconds(20); }

std::string refusing() { return "http://127.0.0.1:" + std::to_string(freePort()); }

std::string endpoint(const HttpDouble &server) { return "http://" + server.address(); }

TEST(Http, TellsFailuresApart) {
  const std::string head = "HTTP/1.1 200 OK\r\n";
  const std::string large(kLargest + 1, 'x');
  const struct {
    std::string name;
    Reply reply;
    Failure failure;
    long status = 0;
    std::string body{};
  } cases[] = {
      {"answer", {httpAnswer(200, "{}")}, Failure::none, 200, "{}"},
      {"error", {httpAnswer(503, "no leader")}, Failure::none, 503, "no leader"},
      {"chunks",
       {head + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"},
       Failure::none,
       200,
       "ab"},
      {"redirect", {httpAnswer(307, "", "Location: /other\r\n")}, Failure::none, 307},
      {"largest", {httpAnswer(200, large.substr(1))}, Failure::none, 200, large.substr(1)},
      {"announced too large", {httpAnswer(200, large)}, Failure::tooLarge},
      {"too large", {head + "\r\n" + large}, Failure::tooLarge},
      {"too large a head",
       {head + "A: " + large + "\r\nB: " + large + "\r\nC: " + large + "\r\n"},
       Failure::tooLarge},
      {"silent", {""}, Failure::timeout},
      {"stuck", {head + "Content-Length: 9\r\n\r\n1234"}, Failure::timeout},
      {"closed", {"", true}, Failure::cut},
      {"cut in the head", {head, true}, Failure::cut},
      {"cut in the body", {head + "Content-Length: 9\r\n\r\n1234", true}, Failure::cut},
      {"cut between chunks",
       {head + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true},
       Failure::cut},
      {"not HTTP", {"220 mail.example ESMTP\r\n", true}, Failure::cut},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const HttpDouble server([&](const std::string &) { return c.reply; });
    Client client({endpoint(server)}, quick());
    const Answer answer = client.send({Method::post, "/path", "{}"}, soon());
    EXPECT_EQ(c.failure, answer.failure);
    EXPECT_EQ(c.status, answer.status);
    EXPECT_TRUE(c.body == answer.body) << answer.body.size();
    EXPECT_EQ(1U, server.requests().size());
  }
  const HttpDouble plain([](const std::string &) { return Reply{httpAnswer(200, "")}; });
  Options options;
  options.tls.authority = "/nonexistent.pem";
  for (const auto &[address, failure] : {std::pair{refusing(), Failure::unreachable},
                                         {"http://no-such-host.invalid:1", Failure::unreachable},
                                         {"https://" + plain.address(), Failure::tls}}) {
    EXPECT_EQ(failure, Client({address}, options).send({Method::get, "/"}, soon()).failure);
  }
}

TEST(Http, SendsWhatWasAskedForAndNothingOfTheEnvironment) {
  const TempFolder home;
  writeFile(home / ".netrc", "default login wrong password wrong\n");
  setenv("HOME", home.path().c_str(), 1);
  setenv("http_proxy", refusing().c_str(), 1);
  setenv("ALL_PROXY", refusing().c_str(), 1);
  const HttpDouble server([](const std::string &) { return Reply{httpAnswer(200, "")}; });
  Options options;
  options.user = "name";
  options.password = "pass:word";
  Client plain({endpoint(server)});
  Client known({endpoint(server)}, options);
  const std::pair<Request, std::string> cases[] = {
      {{Method::get, "/a?b=c"}, "GET /a?b=c HTTP/1.1\r\n"},
      {{Method::post, "/p", "{\"a\":1}", {"Extra: true"}}, "POST /p HTTP/1.1\r\n"},
      {{Method::patch, "/p", "{}"}, "PATCH /p HTTP/1.1\r\n"},
  };
  for (const auto &[request, line] : cases) {
    for (Client *const client : {&plain, &known}) {
      EXPECT_EQ(200, client->send(request, soon()).status);
      const std::string sent = server.requests().back();
      EXPECT_TRUE(sent.starts_with(line)) << sent;
      EXPECT_TRUE(sent.ends_with("\r\n\r\n" + request.body)) << sent;
      for (const std::string &header : request.headers) {
        EXPECT_NE(std::string::npos, sent.find("\r\n" + header + "\r\n")) << sent;
      }
      const bool login = sent.find("Authorization: Basic bmFtZTpwYXNzOndvcmQ=\r\n") != sent.npos;
      EXPECT_EQ(client == &known, login) << sent;
    }
  }
  for (const char *name : {"http_proxy", "ALL_PROXY"}) unsetenv(name);
}

TEST(Http, AsksTheNextEndpointOnlyWhereThatIsSafe) {
  const HttpDouble closing([](const std::string &) { return Reply{"", true}; });
  const HttpDouble good([](const std::string &) { return Reply{httpAnswer(200, "good")}; });
  Client client({refusing(), endpoint(closing), endpoint(good)}, quick());
  Request request{Method::post, "/", "{}"};
  EXPECT_EQ(Failure::cut, client.send(request, soon()).failure);
  EXPECT_EQ(0U, good.requests().size());
  EXPECT_EQ("good", client.send(request, soon()).body);  // the next one, and it stays with it
  EXPECT_EQ("good", client.send(request, soon()).body);
  client.skipEndpoint();
  request.repeatable = true;
  EXPECT_EQ("good", client.send(request, soon()).body);
  EXPECT_EQ(2U, closing.requests().size());
  EXPECT_EQ(Failure::unreachable, client.send(request, Clock::now()).failure);
}

TEST(Http, SendsARequestOnceOnAConnectionThatTheServerClosed) {
  // Answers the first request of every connection, takes the second one and closes.
  std::atomic<int> count = 0;
  const HttpDouble server([&](const std::string &) {
    return ++count % 2 == 1 ? Reply{httpAnswer(200, "")} : Reply{"", true};
  });
  Client client({endpoint(server)}, quick());
  EXPECT_EQ(Failure::none, client.send({Method::post, "/", "{}"}, soon()).failure);
  EXPECT_EQ(Failure::cut, client.send({Method::post, "/", "{}"}, soon()).failure);
  EXPECT_EQ(2U, server.requests().size());
}

TEST(Http, KeepsToTheDeadlineOfTheWholeCall) {
  const HttpDouble silent([](const std::string &) { return Reply{}; });
  Request request{Method::get, "/"};
  request.repeatable = true;
  Options options = quick();
  options.requestTime = std::chrono::minutes(5);
  Client client({endpoint(silent), endpoint(silent), endpoint(silent)}, options);
  EXPECT_EQ(Failure::timeout, client.send(request, Clock::now() + milliseconds(200)).failure);
  EXPECT_EQ(1U, silent.requests().size());
}

}  // namespace
