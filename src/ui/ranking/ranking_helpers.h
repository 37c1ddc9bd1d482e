#pragma once
// Small pieces the ranking screens (the events' group lists and the leaderboard) are built of:
//
// - `Extensions`: looks up a node's ancestors, the node itself never included. Components find
//   their listeners this way instead of holding references to them.
// - `IBufferObject` and `DoubleBufferingObject<T>`: two views of one place, one shown and one
//   hidden, swapped as a pair; the one sent to the back is told so (a table clears itself there).
// - `MinMaxSafeArea`: pulls a rectangle's lower and upper edges in by 40 % of the screen's unsafe
//   margins, once, when it starts.

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "host/scene/component.h"
#include "host/scene/node.h"

namespace ui::ranking {

struct Extensions {
    // The ancestors of a node, its parent first; each walk starts again from the node.
    class Parents {
      public:
        class iterator {
          public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = host::Node*;
            using difference_type = std::ptrdiff_t;
            using pointer = host::Node**;
            using reference = host::Node*;

            iterator() = default;
            explicit iterator(host::Node* node) : node_(node) {}
            host::Node* operator*() const noexcept { return node_; }
            iterator& operator++() noexcept {
                node_ = node_->Parent();
                return *this;
            }
            iterator operator++(int) noexcept {
                iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const iterator&) const = default;

          private:
            host::Node* node_ = nullptr;
        };

        explicit Parents(const host::Node& from) : from_(&from) {}
        iterator begin() const noexcept { return iterator(from_->Parent()); }
        iterator end() const noexcept { return iterator(); }

      private:
        const host::Node* from_;
    };

    static Parents TraverseParents(const host::Node& node) { return Parents(node); }
    // The first ancestor named exactly `name`, or null.
    static host::Node* FindParentRecursive(const host::Node& node, std::string_view name);
    // The first component of kind T (a class or an interface) on an ancestor, nearest first.
    template <class T>
    static T* GetComponentInParentRecursive(const host::Node& node) {
        for (host::Node* parent : TraverseParents(node))
            if (T* found = parent->GetComponent<T>()) return found;
        return nullptr;
    }
};

class IBufferObject {
  public:
    virtual ~IBufferObject() = default;
    virtual std::string Name() const = 0;
    virtual void SetActiveObject(bool active) = 0;
    virtual void OnChangedToFrontBuffer() = 0;
    virtual void OnChangedToBackBuffer() = 0;
};

template <class T>
class DoubleBufferingObject {
  public:
    DoubleBufferingObject() = default;
    // `first` is shown in front, `second` waits hidden behind it.
    DoubleBufferingObject(T* first, T* second) : front_(first), back_(second) {}

    T* FrontBuffer() const noexcept { return front_; }
    T* BackBuffer() const noexcept { return back_; }

    // Hides the front, shows the back, exchanges them, then tells each of its new place.
    void SwapBuffer() {
        if (front_) front_->SetActiveObject(false);
        if (back_) back_->SetActiveObject(true);
        std::swap(front_, back_);
        if (front_) front_->OnChangedToFrontBuffer();
        if (back_) back_->OnChangedToBackBuffer();
    }

  private:
    T* front_ = nullptr;
    T* back_ = nullptr;
};

class MinMaxSafeArea : public host::Component {
  public:
    static constexpr float kShare = 0.4f;

  protected:
    void Start() override;
};

}  // namespace ui::ranking
