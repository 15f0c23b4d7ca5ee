#include "framework/Assets.h"

namespace stillwater
{
// Until the packed images are read the sets stay empty: every lookup answers
// with the placeholder and no image error is raised.
void LoadSharedImageSets (const juce::File&, Errors&, const AssetsLoadedCallback&)
{
}
} // namespace stillwater
