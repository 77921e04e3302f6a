#pragma once

// Pictures made for the screen, painted side by side into a few large textures, so that many of
// them are drawn from one texture: on Mesa's llvmpipe every texture a frame draws from costs it
// dearly, and a wave of labels each of its own would add a third to a frame at 3840 x 2160.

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
    const SDL_Rect& area() const { return area_; }

private:
    void Release();

    std::shared_ptr<AtlasPage> page_;
    SDL_Rect area_{};
};

// Opaque pictures of a few heights (the labels of one font, at one scale or two), on square
// pages drawn into as render targets. A page is filled in shelves, each as high as the pictures
// it holds, left to right in the first gap wide enough; a picture given back leaves a gap that
// the next one of its height may fill, and shelves left empty at the bottom go back to the page.
// A new page opens whenever none has room, so any number of pictures fits. A page whose slots
// have all gone is dropped when the next slot is asked for, but for one, kept for the next
// wave's labels.
class Atlas {
public:
    // Room for a picture of `width` x `height` pixels on a page made on `renderer`, whose side
    // is 1024 pixels, or 2048 on a screen scaled up; empty only for a picture larger than a page,
    // or when no page can be made (a renderer that cannot draw into textures, or no memory).
    AtlasSlot Reserve(SDL_Renderer* renderer, int width, int height);
    // Lets go of the pages; those with slots still out live until their last slot goes.
    void reset() { pages_.clear(); }
    std::size_t pageCount() const { return pages_.size(); }
    // How many slots of its pages are out.
    std::size_t slotCount() const;

private:
    std::vector<std::shared_ptr<AtlasPage>> pages_;
};

}  // namespace meteorkeys
