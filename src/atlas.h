#pragma once

// Pictures made for the screen, kept side by side in a few large textures, so that many of them
// are drawn from one texture: on Mesa's llvmpipe every texture a frame draws from costs it
// dearly, and a wave of labels each of its own would add half to a frame at 3840 x 2160.

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace meteorkeys {

class AtlasPage;

// The room of one picture on a page of an atlas: the page's texture and the pixels of it that
// are the picture's. The room is given back when the slot goes; the page lives as long as a slot
// on it or its atlas holds it.
class AtlasSlot {
public:
    AtlasSlot() = default;
    AtlasSlot(std::shared_ptr<AtlasPage> page, SDL_Rect area);
    AtlasSlot(AtlasSlot&& other) noexcept;
    AtlasSlot& operator=(AtlasSlot&& other) noexcept;
    AtlasSlot(const AtlasSlot&) = delete;
    AtlasSlot& operator=(const AtlasSlot&) = delete;
    ~AtlasSlot();

    explicit operator bool() const { return page_ != nullptr; }
    SDL_Texture* texture() const;
    // The renderer its page lives on; none once the page's texture has ended with it.
    SDL_Renderer* renderer() const;
    const SDL_Rect& area() const { return area_; }

private:
    void Release();

    std::shared_ptr<AtlasPage> page_;
    SDL_Rect area_{};
};

// Pictures of a few heights (the texts of labels of one font, at one scale or two), on square
// pages of 1024 pixels, blended by their alpha when drawn. A page is filled in shelves, each as
// high as the pictures it holds, left to right in the first gap wide enough; a picture given back
// leaves a gap that the next one of its height may fill, and shelves left empty at the bottom go
// back to the page. A new page opens whenever none has room, so any number of pictures fits. A page
// whose slots have all gone is dropped when the next slot is asked for, but for one, kept for the
// next wave's labels.
class Atlas {
public:
    // Room for a picture of `width` x `height` pixels on a page made on `renderer`; empty only
    // for a picture larger than a page, or when no page can be made (no memory).
    AtlasSlot Reserve(SDL_Renderer* renderer, int width, int height);
    // Lets go of the pages; those with slots still out live until their last slot goes.
    void reset() { pages_.clear(); }
    std::size_t pageCount() const { return pages_.size(); }
    // How many slots of its pages are out.
    std::size_t slotCount() const;

private:
    std::vector<std::shared_ptr<AtlasPage>> pages_;
};

// The side of a page, in pixels: a 1024 x 1024 texture is made in a fifth of a millisecond at
// 3840 x 2160 on two cores, one of 2048 x 2048 in six to fourteen (in the frame in which the
// first rock of a game shows), and at 7680 x 4320 the longest word is 528 pixels wide.
constexpr int atlasPageSide = 1024;

}  // namespace meteorkeys
