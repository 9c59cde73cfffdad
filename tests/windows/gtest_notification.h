// GoogleTest's Notification (a controller thread lets started threads go) made of a Windows
// event, for a C++ library built with Windows' own threads, which has no std::mutex. Included
// before everything else in the Windows tests' build, so it names no Windows header here;
// GoogleTest uses it only for its own thread tests.
#pragma once
#ifdef __cplusplus

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;  // a manual-reset event
};

}  // namespace testing::internal

#endif
