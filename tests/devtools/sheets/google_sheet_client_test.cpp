// The spreadsheet client against a web app of the test's own: the forms it posts, and how each
// operation reads the answer it is given (a record, a line, a grid, a flag, a number) or fails.

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "devtools/sheets/google_sheet_manager.h"
#include "foundation/config/configuration.h"
#include "foundation/support/loopback_server.h"
#include "host/core/app.h"

namespace {

using devtools::GoogleSheetManager;
using devtools::SheetGrid;
using devtools::SheetLine;
using devtools::SheetRequestError;

using Form = GoogleSheetManager::Form;

// Answers every post with the text and status set last, and keeps the form bodies it was sent.
class CannedWebApp {
  public:
    CannedWebApp() {
        server_.Post("/exec", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            bodies_.push_back(request.body);
            response.status = status_;
            response.set_content(answer_, "application/json");
        });
        // One request a connection, so that stopping never waits on a connection kept open.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedWebApp() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/exec"; }
    void Answer(std::string text, int status = 200) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(text);
        status_ = status;
    }
    // A record whose value is the given JSON text's string form.
    void AnswerValue(const std::string& value) {
        Answer(R"({"result":"ok","msg":"","value":)" + host::json::Dump(host::json::Value(value)) + "}");
    }
    // The fields of the last form, decoded, in the order they were sent.
    Form LastForm() {
        std::lock_guard lock(mutex_);
        Form form;
        if (bodies_.empty()) return form;
        const std::string& body = bodies_.back();
        for (std::size_t start = 0; start <= body.size();) {
            const std::size_t end = std::min(body.find('&', start), body.size());
            const std::string field = body.substr(start, end - start);
            const std::size_t equals = field.find('=');
            form.emplace_back(httplib::detail::decode_url(field.substr(0, equals), true),
                              equals == std::string::npos
                                  ? std::string()
                                  : httplib::detail::decode_url(field.substr(equals + 1), true));
            start = end + 1;
        }
        return form;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::string answer_ = "{}";
    int status_ = 200;
    int port_ = 0;
};

class SheetClient : public testing::Test {
  protected:
    SheetClient() { foundation::Configuration::Instance().Set<std::string>("SheetWebAppUrl", web.Url()); }

    template <class T>
    T Run(host::Task<T> task) {
        EXPECT_TRUE(test::Pump(app, [&] { return task.IsDone(); })) << "no answer";
        return task.Result();
    }

    host::App app{{.virtualClock = true}};
    CannedWebApp web;
    host::Ref<GoogleSheetManager> sheets = host::MakeRef<GoogleSheetManager>("doc-1");
};

TEST_F(SheetClient, EveryFormNamesItsOrderAndDocumentFirstAndCarriesCellsAsJson) {
    web.AnswerValue("");
    // Empty cells go as null; text that the form encoding would cut arrives whole.
    Run(sheets->SetRange("night run", 2, 3, SheetGrid{{"a", std::nullopt}, {"x&y=z #1"}}));
    EXPECT_EQ(web.LastForm(), (Form{{"order", "setRange"},
                                    {"sheetId", "doc-1"},
                                    {"sheetName", "night run"},
                                    {"row", "2"},
                                    {"col", "3"},
                                    {"value", R"([["a",null],["x&y=z #1"]])"}}));

    struct Case {
        std::function<void()> call;
        Form form;
    };
    const Case cases[] = {
        {[&] { Run(sheets->GetColumn("s", 2, 5, 60)); },
         {{"order", "getCol"},
          {"sheetId", "doc-1"},
          {"sheetName", "s"},
          {"row", "2"},
          {"col", "5"},
          {"height", "60"}}},
        {[&] { Run(sheets->GetRow("s", 1, 2, 3)); },
         {{"order", "getRow"},
          {"sheetId", "doc-1"},
          {"sheetName", "s"},
          {"row", "1"},
          {"col", "2"},
          {"width", "3"}}},
        {[&] { Run(sheets->SetColor("s", 1, 2, 3, 4, "#ff0000")); },
         {{"order", "setColor"},
          {"sheetId", "doc-1"},
          {"sheetName", "s"},
          {"row", "1"},
          {"col", "2"},
          {"width", "3"},
          {"height", "4"},
          {"value", "#ff0000"}}},
        {[&] { Run(sheets->SetColumn("s", 4, 1, SheetLine{"1", std::nullopt})); },
         {{"order", "setCol"},
          {"sheetId", "doc-1"},
          {"sheetName", "s"},
          {"row", "4"},
          {"col", "1"},
          {"value", R"(["1",null])"}}},
        {[&] { Run(sheets->GetSheetNames()); }, {{"order", "getSheetNames"}, {"sheetId", "doc-1"}}},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(web.LastForm(), c.form) << c.form[0].second;
    }
}

TEST_F(SheetClient, EachOperationReadsTheAnswersValueOrFails) {
    // The web app's flag, in any case; anything else is no answer to the question.
    for (const auto& [value, expected] :
         std::vector<std::pair<std::string, bool>>{{"True", true}, {"true", true}, {"false", false}}) {
        web.AnswerValue(value);
        EXPECT_EQ(Run(sheets->HasSheet("s")), expected) << value;
    }
    web.AnswerValue("maybe");
    EXPECT_THROW(Run(sheets->HasSheet("s")), SheetRequestError);

    web.AnswerValue("7");
    EXPECT_EQ(Run(sheets->GetFirstEmptyRow("s")), 8);

    // Lines and grids: empty cells come back as none, an empty value as no line at all.
    web.AnswerValue(R"(["12",null,"x"])");
    EXPECT_EQ(Run(sheets->GetColumn("s", 2, 5, 3)), (SheetLine{"12", std::nullopt, "x"}));
    web.AnswerValue("");
    EXPECT_EQ(Run(sheets->GetColumn("s", 2, 5, 3)), std::nullopt);
    web.AnswerValue(R"([["a",null],["b"]])");
    EXPECT_EQ(Run(sheets->GetDataRange("s")), (SheetGrid{{"a", std::nullopt}, {"b"}}));

    // An answer that is no record: none where a record is answered, a failure where a number is.
    web.Answer("<html>busy</html>");
    EXPECT_EQ(Run(sheets->CreateSheet("s")), std::nullopt);
    EXPECT_EQ(Run(sheets->GetColumn("s", 2, 5, 3)), std::nullopt);
    EXPECT_THROW(Run(sheets->GetLastRow("s")), SheetRequestError);

    // A refused transfer fails the caller, naming the request.
    web.Answer(R"({"error":"no"})", 500);
    try {
        Run(sheets->SetValue("night", 1, 1, "x"));
        ADD_FAILURE() << "a refused post answered";
    } catch (const SheetRequestError& error) {
        EXPECT_NE(std::string(error.what()).find("setValue of sheet \"night\""), std::string::npos)
            << error.what();
    }
}

}  // namespace
