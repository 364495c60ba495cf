#pragma once

namespace velmora {

// Drops what the screens keep of the provider's catalogue for the run: the
// category lists and the items of the content rows. Called before the
// catalogue is reloaded or another account signs in; the index is the
// catalogue service's own to drop.
void forgetKeptCatalogue();

} // namespace velmora
