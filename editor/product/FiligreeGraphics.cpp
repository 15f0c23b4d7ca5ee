#include "editor/product/FiligreeGraphics.h"

namespace filigree
{
void ScreenDrawings::ResetForEditor() noexcept
{
    // One sentinel per cache, other than the constructor's, so a new editor's
    // first update of every screen reports a change; a new editor starts
    // without particles.
    ensemble.chorusMix = -1.0f;
    reverb.mix = -1.0f;
    phaser.zoomerMix = -1.0f;
    particles = {};
}
} // namespace filigree
