#pragma once
// The client of the developers' spreadsheet web app. Every operation is one form post whose
// "order" names the command and "sheetId" the document; the web app answers a small record whose
// `value` carries the payload as text (JSON text for lines and grids). On a desktop the web app
// is the game's own services, which want the player's session key. Rows and columns count from 1.
//
//   auto sheets = host::MakeRef<devtools::GoogleSheetManager>(documentId);
//   co_await sheets->CreateSheet("night");
//   co_await sheets->SetRow("night", 1, 1, {"Level", "Moves"});

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace devtools {

// An empty cell is none.
using SheetCell = std::optional<std::string>;
using SheetLine = std::vector<SheetCell>;
using SheetGrid = std::vector<SheetLine>;

// The web app's answer.
struct GoogleData {
    std::string sheetId;
    std::string sheetName;
    int col = 0;
    int row = 0;
    int width = 0;
    int height = 0;
    std::string order;
    std::string result;
    std::string msg;
    std::string value;

    template <class V>
    void Fields(V& v) {
        v("sheetId", sheetId);
        v("sheetName", sheetName);
        v("col", col);
        v("row", row);
        v("width", width);
        v("height", height);
        v("order", order);
        v("result", result);
        v("msg", msg);
        v("value", value);
    }
};

// A transfer that failed: no connection, an HTTP error status, or an answer that could not be read
// where a number or a boolean was needed. It names the request's order and sheet.
class SheetRequestError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class GoogleSheetManager : public host::Counted {
  public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    explicit GoogleSheetManager(std::string sheetId) : sheetId(std::move(sheetId)) {}

    // The web app's address, shared by every client: the setting "SheetWebAppUrl", else the
    // services' own web app.
    static std::string WebAppUrl();
    // Every successful answer's text is logged while set.
    static bool logResponse;

    host::Task<std::optional<SheetGrid>> GetRange(std::string sheetName, int row, int col, int width,
                                                  int height);
    host::Task<std::optional<SheetLine>> GetRow(std::string sheetName, int row, int col, int width);
    host::Task<std::optional<SheetLine>> GetColumn(std::string sheetName, int row, int col, int height);
    host::Task<std::optional<GoogleData>> SetRange(std::string sheetName, int row, int col, SheetGrid values);
    host::Task<std::optional<GoogleData>> SetRow(std::string sheetName, int row, int col, SheetLine values);
    host::Task<std::optional<GoogleData>> SetColumn(std::string sheetName, int row, int col,
                                                    SheetLine values);
    host::Task<std::optional<GoogleData>> SetColor(std::string sheetName, int row, int col, int width,
                                                   int height, std::string color);
    host::Task<std::optional<GoogleData>> SetValue(std::string sheetName, int row, int col,
                                                   std::string value);
    host::Task<std::optional<GoogleData>> GetValue(std::string sheetName, int row, int col);
    host::Task<std::optional<GoogleData>> CreateSheet(std::string sheetName);
    host::Task<bool> HasSheet(std::string sheetName);
    host::Task<int> GetLastRow(std::string sheetName);
    host::Task<int> GetFirstEmptyRow(std::string sheetName);
    host::Task<std::optional<SheetGrid>> GetDataRange(std::string sheetName);
    host::Task<std::optional<GoogleData>> CreateSheetIfNotExist(std::string sheetName);
    host::Task<std::optional<GoogleData>> DeleteSheetIfExist(std::string sheetName);
    host::Task<std::optional<SheetLine>> GetSheetNames();

    // Sends one form ("order" and "sheetId" first); the answer record, or none when its text is not
    // one. A failed transfer throws SheetRequestError.
    host::Task<std::optional<GoogleData>> Post(Form form);

    const std::string sheetId;

  private:
    Form Fields(const char* order, std::string sheetName) const;
};

// A line or grid as the web app carries it, and back; none for text that is not one.
std::string SheetLineJson(const SheetLine& line);
std::string SheetGridJson(const SheetGrid& grid);
std::optional<SheetLine> ParseSheetLine(const std::string& text);
std::optional<SheetGrid> ParseSheetGrid(const std::string& text);

}  // namespace devtools
