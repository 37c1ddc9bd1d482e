#pragma once
// One row of a results sheet: its cells, and the four values that an unattended run reports of
// it. A header row gives the column names and leaves the four at their empty values.

#include <string>
#include <vector>

#include "host/core/counted.h"

namespace devtools {

class IBaseSheetData : public host::Counted {
  public:
    virtual std::vector<std::string> GetValue() const = 0;
    virtual int LevelIndex() const = 0;
    virtual std::string EndResult() const = 0;
    virtual int InitialMoveCount() const = 0;
    virtual int UsedMoveCount() const = 0;
};

// A header row: fixed column names, and the four report values as plain settable fields.
class SheetHeaderRow : public IBaseSheetData {
  public:
    explicit SheetHeaderRow(std::vector<std::string> header) : header(std::move(header)) {}
    std::vector<std::string> GetValue() const override { return header; }
    int LevelIndex() const override { return levelIndex; }
    std::string EndResult() const override { return endResult; }
    int InitialMoveCount() const override { return initialMoveCount; }
    int UsedMoveCount() const override { return usedMoveCount; }

    std::vector<std::string> header;
    int levelIndex = 0;
    std::string endResult;
    int initialMoveCount = 0;
    int usedMoveCount = 0;
};

}  // namespace devtools
