// Layer masks: a set of layers as bits, bit (1 << layer) for each layer 0..31. Ray casts and
// scripts' "CurrentlySelectedLayer" fields use them.
#pragma once

#include <cstdint>

namespace engine {

/// Every layer.
inline constexpr int kAllLayers = -1;

/// The mask holding one layer; 0 for a layer outside 0..31.
constexpr int layerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(std::uint32_t{1} << layer) : 0;
}

/// Whether `layer` is one of the layers in `mask`.
constexpr bool inLayerMask(int layer, int mask) {
    return (layerBit(layer) & mask) != 0;
}

}  // namespace engine
