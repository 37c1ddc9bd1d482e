#pragma once
// What the heart counter asks of the lives rules.

namespace foundation {
class CountdownTimer;
}

namespace game {

class IHeartStatusMediator {
  public:
    virtual ~IHeartStatusMediator() = default;
    virtual int GetCurrentHeartCount() = 0;
    virtual bool IsInfiniteHeart() = 0;
    virtual int GetMaxHeartCount() = 0;
    virtual foundation::CountdownTimer* GetInfiniteHeartTimer() = 0;
    virtual foundation::CountdownTimer* GetHeartTimer() = 0;
    virtual bool IsFull() = 0;
    virtual void AddInfiniteHeartTime(int amount) = 0;
};

}  // namespace game
