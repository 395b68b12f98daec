/*
 * Defers a call by re-queuing it on its owner until the frame counter has moved past the
 * requesting frame.
 */
#include "ui/NextFrame.h"

#include "engine/Behaviour.h"
#include "engine/Time.h"

namespace rb {

namespace {

void RunAfterFrame(engine::Behaviour& owner, int frame, std::function<void()> call) {
    owner.RunNextFrame([&owner, frame, call = std::move(call)]() mutable {
        // Asked for in frame 10, a run still in frame 10 queues again.
        if (engine::Time::FrameCount() <= frame) {
            RunAfterFrame(owner, frame, std::move(call));
            return;
        }
        call();
    });
}

} // namespace

void RunInNextFrame(engine::Behaviour& owner, std::function<void()> call) {
    RunAfterFrame(owner, engine::Time::FrameCount(), std::move(call));
}

} // namespace rb
