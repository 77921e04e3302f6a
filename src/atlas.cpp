/*
 * Packs many small pictures into a few large square textures. `Reserve` asks each page in turn for
 * room and makes a new page when none has it; the `AtlasSlot` it returns owns one rectangle and
 * shares ownership of the page. When the slot goes, the rectangle returns to its page for later
 * pictures. A page's texture lives until both the atlas and the last slot have let go of it. Only
 * places are managed here: no pixels are written or cleared.
 */
#include "atlas.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "textures.h"

namespace meteorkeys {

namespace {

// A row of pictures of one height across a page, and the gaps in it, in column order.
struct Shelf {
    struct Gap {
        int left;
        int right;  // one past
    };
    int top = 0;
    int height = 0;
    std::vector<Gap> gaps;
};

// A picture fits a shelf of its own height, or of a little more: a label rasterised from a
// stretched font may come out a pixel taller than its neighbours.
bool fits(const Shelf& shelf, int height) {
    // The upper limit is 5/4 of the picture's height, in whole numbers: a shelf of 25 rows takes
    // heights 20 to 25, and refuses 19 because 100 > 95.
    return shelf.height >= height && shelf.height * 4 <= height * 5;
}

}  // namespace

// One texture divided into shelves stacked from the top without space between them, so `bottom_`
// is where the last one ends. Gaps within a shelf stay in column order and apart from each other;
// `used_` is the number of rectangles taken and not yet given back.
class AtlasPage {
public:
    AtlasPage(Texture texture, int side) : texture_(std::move(texture)), side_(side) {}

    SDL_Texture* texture() const { return texture_.get(); }
    SDL_Renderer* renderer() const { return texture_.renderer(); }
    bool Empty() const { return used_ == 0; }
    int Used() const { return used_; }

    // The first gap wide enough wins, and a new shelf is opened only when no existing one has
    // room. A refusal leaves the page unchanged.
    std::optional<SDL_Rect> Take(int width, int height) {
        for (Shelf& shelf : shelves_) {
            if (!fits(shelf, height)) {
                continue;
            }
            for (Shelf::Gap& gap : shelf.gaps) {
                if (gap.right - gap.left >= width) {
                    const SDL_Rect area{gap.left, shelf.top, width, height};
                    gap.left += width;
                    // Replaces the shelf's gap list, so `gap` must not be used after this.
                    Tidy(shelf);
                    ++used_;
                    return area;
                }
            }
        }
        if (width > side_ || bottom_ + height > side_) {
            return std::nullopt;
        }
        // The picture takes the left end of the new shelf and the gap is the rest. A picture as
        // wide as the page leaves an empty gap, which a later `Tidy` drops.
        shelves_.push_back(Shelf{bottom_, height, {Shelf::Gap{width, side_}}});
        bottom_ += height;
        ++used_;
        return SDL_Rect{0, bottom_ - height, width, height};
    }

    // Expects a rectangle exactly as `Take` returned it, once; its top row identifies the shelf.
    void Give(const SDL_Rect& area) {
        const auto shelf = std::find_if(shelves_.begin(), shelves_.end(),
                                        [&area](const Shelf& s) { return s.top == area.y; });
        if (shelf == shelves_.end()) {
            return;
        }
        // Inserting before the first gap further right keeps column order, which `Tidy` relies on.
        // With gaps 40-60 and 100-200, giving back 60-100 leaves the single gap 40-200.
        const auto after = std::find_if(shelf->gaps.begin(), shelf->gaps.end(),
                                        [&area](const Shelf::Gap& g) { return g.left >= area.x; });
        shelf->gaps.insert(after, Shelf::Gap{area.x, area.x + area.w});
        Tidy(*shelf);
        --used_;
        // Empty shelves at the bottom give their rows back to the page.
        while (!shelves_.empty() && shelves_.back().gaps.size() == 1 &&
               shelves_.back().gaps.front().left == 0 &&
               shelves_.back().gaps.front().right == side_) {
            // An empty shelf with a used one below it keeps its rows and height; it goes in this
            // same loop once those below it are gone.
            bottom_ = shelves_.back().top;
            shelves_.pop_back();
        }
    }

private:
    // Joins gaps that touch and drops empty ones.
    static void Tidy(Shelf& shelf) {
        std::vector<Shelf::Gap> joined;
        for (const Shelf::Gap& gap : shelf.gaps) {
            if (gap.left >= gap.right) {
                continue;
            }
            if (!joined.empty() && joined.back().right == gap.left) {
                joined.back().right = gap.right;
            } else {
                joined.push_back(gap);
            }
        }
        shelf.gaps = std::move(joined);
    }

    Texture texture_;
    int side_;
    std::vector<Shelf> shelves_;
    int bottom_ = 0;  // the first row no shelf holds
    int used_ = 0;
};

AtlasSlot::AtlasSlot(std::shared_ptr<AtlasPage> page, SDL_Rect area)
    : page_(std::move(page)), area_(area) {}

// The moved-from slot is left without a page, so its destructor gives nothing back and the
// rectangle is returned once.
AtlasSlot::AtlasSlot(AtlasSlot&& other) noexcept
    : page_(std::move(other.page_)), area_(other.area_) {}

AtlasSlot& AtlasSlot::operator=(AtlasSlot&& other) noexcept {
    if (this != &other) {
        // The place held so far goes back first; without the self-assignment test a slot would
        // give up its own.
        Release();
        page_ = std::move(other.page_);
        area_ = other.area_;
    }
    return *this;
}

AtlasSlot::~AtlasSlot() { Release(); }

SDL_Texture* AtlasSlot::texture() const { return page_ ? page_->texture() : nullptr; }

SDL_Renderer* AtlasSlot::renderer() const { return page_ ? page_->renderer() : nullptr; }

void AtlasSlot::Release() {
    if (page_) {
        // Must come before the reset, which may destroy the page.
        page_->Give(area_);
        page_.reset();
    }
}

std::size_t Atlas::slotCount() const {
    std::size_t slots = 0;
    for (const std::shared_ptr<AtlasPage>& page : pages_) {
        slots += static_cast<std::size_t>(page->Used());
    }
    return slots;
}

// Returns a slot without a page when the picture is larger than a page or no texture can be made.
AtlasSlot Atlas::Reserve(SDL_Renderer* renderer, int width, int height) {
    // Of the pages no slot holds any more, one stays for the labels to come.
    bool spareKept = false;
    std::erase_if(pages_, [&spareKept](const std::shared_ptr<AtlasPage>& page) {
        if (!page->Empty()) {
            return false;
        }
        // Read before the flag is set, so the first empty page stays and later ones go: of three
        // empty pages, two are dropped.
        const bool drop = spareKept;
        spareKept = true;
        return drop;
    });
    for (const std::shared_ptr<AtlasPage>& page : pages_) {
        if (const std::optional<SDL_Rect> area = page->Take(width, height)) {
            return AtlasSlot(page, *area);
        }
    }
    if (width > atlasPageSide || height > atlasPageSide) {
        return AtlasSlot{};  // larger than a page
    }
    Texture texture =
        createTexture(renderer, SDL_TEXTUREACCESS_STATIC, atlasPageSide, atlasPageSide);
    if (!texture) {
        return AtlasSlot{};
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    auto page = std::make_shared<AtlasPage>(std::move(texture), atlasPageSide);
    // Cannot fail: the page is new and both sides were checked against its size above, so `*area`
    // below holds a value.
    const std::optional<SDL_Rect> area = page->Take(width, height);
    // Copies the pointer before the return moves it away; the other way round the atlas would
    // store null.
    pages_.push_back(page);
    return AtlasSlot(std::move(page), *area);
}

}  // namespace meteorkeys
