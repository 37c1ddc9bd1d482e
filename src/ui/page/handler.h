#pragma once
// The life-cycle hooks that pages, popups and overlays share, called in this order: will enter,
// did enter, will leave, did leave. The parameter is whatever the caller handed to the change,
// often nothing.

#include <any>

namespace ui {

using HandlerParam = std::any;

class IHandler {
  public:
    virtual ~IHandler() = default;
    virtual void OnWillEnter(const HandlerParam& param) { (void)param; }
    virtual void OnDidEnter(const HandlerParam& param) { (void)param; }
    virtual void OnWillLeave() {}
    virtual void OnDidLeave() {}
};

}  // namespace ui
