#pragma once

#include "net/EventHelper.h"
#include "shell/ProcedureBase.h"

namespace rb {

// Run only as the entrance procedure: clears what the previous scene used and loads the scene named by the
// machine's data item Constant::ProcedureData::NextSceneName. It stays once the scene is in.
class ProcedureChangeScene : public ProcedureBase {
public:
    static constexpr int MenuSceneId = 1;

    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    bool m_IsChangeSceneComplete = false;
    bool m_ChangeToMenu = false;
    int m_BackgroundMusicId = 0;

private:
    EventHelper m_EventHelper;
};

} // namespace rb
