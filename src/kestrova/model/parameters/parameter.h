#pragma once
// Parameter: the settings record that a configurable entity, mission or global setting holds one
// of. Its field table is what the level files store and the editor edits. Records are plain
// values: a copy is a clone, and prototype entities in them are shared, never copied.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "kestrova/model/parameters/fields.h"

namespace kestrova {

class Parameter : public Record {
  public:
    virtual std::unique_ptr<Parameter> Clone() const = 0;
    // Called on a record right before it is written, and right after it has been read.
    virtual void OnSerialize() {}
    virtual void OnDeserialize() {}
    // 0 for a record of exactly the same type, else -1 (also for null).
    virtual int CompareTo(const Parameter* other) const;
    virtual std::string ToString() const { return std::string(TypeName()); }
    void Fields(FieldVisitor&) override {}
};

// Gives a record kind its clone and its stored name (Self::kTypeName).
template <class Self, class Base = Parameter>
class ParameterKind : public Base {
  public:
    std::unique_ptr<Parameter> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string_view TypeName() const override { return Self::kTypeName; }
};

// Makes records by stored name or by type, for readers that meet a record by either.
class ParameterRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Parameter>()>;

    template <class T>
    void Add() {
        Add(T::kTypeName, typeid(T), [] { return std::make_unique<T>(); });
    }
    void Add(std::string_view name, const std::type_info& type, Factory factory);

    // Null for a name or type that was never added.
    std::unique_ptr<Parameter> Create(std::string_view name) const;
    std::unique_ptr<Parameter> Create(const std::type_info& type) const;
    // Empty for a type that was never added.
    std::string_view NameOf(const std::type_info& type) const;
    // Stored names in the order they were added.
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, Factory> byName_;
    std::unordered_map<std::type_index, std::string> nameOfType_;
};

// Adds every record kind of the board model: entity, mission and global-setting records.
void RegisterModelParameters(ParameterRegistry& registry);

}  // namespace kestrova
