#include "framework/RemoteStatus.h"

namespace stillwater
{
// Until the update check is built no check starts and there is nothing to release.
void StartRemoteStatusCheck() {}
void ReleaseRemoteStatusCheck() {}
} // namespace stillwater
