#pragma once
// Who the status overlay's counters answer to. The main page is the coin listener (a tap on the
// coin counter with no popup open switches it to its shop tab); the shop popup, while open, is the
// one block listener, which keeps the coin counter from being made tappable under it. The lives
// rules are the heart counter's source (IHeartStatusMediator).

namespace game {

class IStatusListener {
  public:
    virtual ~IStatusListener() = default;
};

class ICoinStatusListener : public virtual IStatusListener {};

class IMainCoinStatusListener : public ICoinStatusListener {
  public:
    virtual void GoToShopTab() = 0;
};

template <class T>
class ICoinStatusBlockListener : public ICoinStatusListener {
  public:
    virtual T* Handler() = 0;
};

}  // namespace game
