/*
 * Runs advertising inside the program: readiness comes from a timer, a video is an AdVideoScreen
 * component and a banner an AdBannerView. The static functions share one ServiceState. Initialize
 * starts the timer, Show and ShowBanner both pass through IsReady, and events reach listeners
 * through Tell.
 */
#include "ads/AdService.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ads/AdBannerView.h"
#include "ads/AdVideoScreen.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Time.h"

namespace rb::ads {

namespace {

struct ServiceState {
    AdService::Options Options;
    // Not owned: a listener must be removed before it is destroyed.
    std::vector<AdListener*> Listeners;
    bool bInitialized = false;
    bool bTestMode = false;
    float InitializedAt = 0.0f;
    // Placements already reported through OnPlacementReady, so each is reported once until Reset.
    std::set<std::string> Announced;
    BannerPosition Banner = BannerPosition::BottomCenter;
    std::optional<std::string> ShownBanner;
    // The scene may take the banner with it; then showing it again makes a new one.
    engine::Ref<engine::GameObject> BannerObject;
};

ServiceState& State() {
    static ServiceState state;
    return state;
}

// Listeners may add or remove listeners from a callback: call a copy.
template <typename Call>
void Tell(Call call) {
    std::vector<AdListener*> listeners = State().Listeners;
    for (AdListener* listener : listeners) {
        // Skips a listener that an earlier callback of this round removed, as it may already be
        // gone. One added meanwhile waits for the next event.
        if (std::find(State().Listeners.begin(), State().Listeners.end(), listener) != State().Listeners.end()) {
            call(*listener);
        }
    }
}

// Sends the error first, then a Failed finish, so a listener waiting for the end of a video still
// gets one.
void Fail(const std::string& placementId, const std::string& message) {
    Tell([&](AdListener& listener) { listener.OnAdError(message); });
    AdService::Finish(placementId, AdResult::Failed);
}

} // namespace

void AdService::Configure(const Options& options) {
    State().Options = options;
}

const AdService::Options& AdService::GetOptions() {
    return State().Options;
}

void AdService::AddListener(AdListener* listener) {
    auto& listeners = State().Listeners;
    // Null and duplicates are ignored, so one RemoveListener undoes repeated adds.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void AdService::RemoveListener(AdListener* listener) {
    auto& listeners = State().Listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AdService::Initialize(const std::string& gameId, bool testMode) {
    if (State().bInitialized) {
        return;
    }
    // bInitialized stays false here, so a later call with an id can still succeed.
    if (gameId.empty()) {
        Tell([](AdListener& listener) { listener.OnAdError("advertising is not initialised: no game id is set"); });
        return;
    }
    State().bInitialized = true;
    State().bTestMode = testMode;
    State().InitializedAt = engine::Time::RealtimeSinceStartup();
}

bool AdService::IsInitialized() {
    return State().bInitialized;
}

bool AdService::IsTestMode() {
    return State().bTestMode;
}

// Not a pure query: the first positive answer for a placement also notifies the listeners.
bool AdService::IsReady(const std::string& placementId) {
    const ServiceState& state = State();
    // Initialised at 10 s with ReadySeconds 2, a placement is ready from 12 s.
    const bool ready = state.bInitialized && !placementId.empty() &&
                       engine::Time::RealtimeSinceStartup() - state.InitializedAt >= state.Options.ReadySeconds;
    // The insert comes before Tell, so a listener that calls IsReady from its callback does not
    // trigger a second announcement.
    if (ready && State().Announced.insert(placementId).second) {
        Tell([&](AdListener& listener) { listener.OnPlacementReady(placementId); });
    }
    return ready;
}

void AdService::Show(const std::string& placementId) {
    if (!IsReady(placementId)) {
        Fail(placementId, "placement '" + placementId + "' is not ready");
        return;
    }
    Tell([&](AdListener& listener) { listener.OnAdStarted(placementId); });
    // In this mode the listeners hear start and finish before Show returns.
    if (State().Options.bInstant) {
        Finish(placementId, AdResult::Finished);
        return;
    }
    auto* screen = engine::GameObject::Create("AdVideoScreen")->AddComponent<AdVideoScreen>();
    screen->PlacementId = placementId;
    screen->Remaining = State().Options.VideoSeconds;
}

void AdService::SetBannerPosition(BannerPosition position) {
    State().Banner = position;
}

BannerPosition AdService::GetBannerPosition() {
    return State().Banner;
}

void AdService::ShowBanner(const std::string& placementId) {
    if (!IsReady(placementId)) {
        // Unlike Show, a refused banner sends only the error and no OnAdFinished.
        Tell([&](AdListener& listener) { listener.OnAdError("banner placement '" + placementId + "' is not ready"); });
        return;
    }
    // An existing banner object is reused: AdBannerView reads this name on each OnGUI, so a new
    // placement just changes the text.
    State().ShownBanner = placementId;
    if (!State().BannerObject) {
        engine::GameObject* banner = engine::GameObject::Create("AdBanner");
        banner->AddComponent<AdBannerView>();
        State().BannerObject = banner;
    }
}

void AdService::HideBanner() {
    State().ShownBanner.reset();
    if (State().BannerObject) {
        engine::Object::Destroy(State().BannerObject.Get());
    }
    // Forgets the object so that the next ShowBanner creates a new one.
    State().BannerObject.Reset();
}

std::optional<std::string> AdService::ShownBanner() {
    return State().ShownBanner;
}

void AdService::Finish(const std::string& placementId, AdResult result) {
    Tell([&](AdListener& listener) { listener.OnAdFinished(placementId, result); });
}

// Drops options and listeners too, so Configure and AddListener must be called again.
void AdService::Reset() {
    State() = ServiceState{};
}

} // namespace rb::ads
