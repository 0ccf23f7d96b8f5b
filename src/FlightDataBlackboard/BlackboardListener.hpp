#pragma once

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct UISettings;

/**
 * Told by the UI blackboard about new data and changed settings; called
 * on the UI thread only.  The blackboard does not own its listeners.
 */
class BlackboardListener {
public:
  /** A new basic record. */
  virtual void OnGPSUpdate(const MoreData &basic) = 0;

  /** New results of the glide computer. */
  virtual void OnCalculatedUpdate(const MoreData &basic,
                                  const DerivedInfo &calculated) = 0;

  virtual void OnComputerSettingsUpdate(const ComputerSettings &settings) = 0;

  virtual void OnUISettingsUpdate(const UISettings &settings) = 0;

protected:
  /* never deleted through this interface */
  ~BlackboardListener() noexcept = default;
};

/** Does nothing; subscribers override what they need. */
class NullBlackboardListener : public BlackboardListener {
public:
  void OnGPSUpdate(const MoreData &basic) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
  void OnComputerSettingsUpdate(const ComputerSettings &settings) override;
  void OnUISettingsUpdate(const UISettings &settings) override;

protected:
  ~NullBlackboardListener() noexcept = default;
};

/** Forwards every call to another listener. */
class ProxyBlackboardListener : public BlackboardListener {
protected:
  BlackboardListener &next;

public:
  explicit ProxyBlackboardListener(BlackboardListener &_next) noexcept
    :next(_next) {}

  void OnGPSUpdate(const MoreData &basic) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
  void OnComputerSettingsUpdate(const ComputerSettings &settings) override;
  void OnUISettingsUpdate(const UISettings &settings) override;

protected:
  ~ProxyBlackboardListener() noexcept = default;
};
