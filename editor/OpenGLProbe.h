#pragma once
// Whether an OpenGL window can be made here. An attached context that cannot
// start leaves the editor unpainted, so the editor asks first and otherwise
// keeps JUCE's software renderer.
namespace stillwater
{
bool OpenGLAvailable();

namespace detail
{
// Tests force the answer: 0 no, 1 yes, anything else asks the system.
void SetOpenGLAvailableOverride (int answer);
} // namespace detail
} // namespace stillwater
