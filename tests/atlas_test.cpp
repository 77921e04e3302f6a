// The atlas fills its pages shelf by shelf, gives room back as labels go, and never holds more
// than its pages: labels come and go all game long.

#include "atlas.h"

#include <vector>

#include "game.h"
#include "session.h"
#include "state.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

class AtlasTest : public GameTest {
protected:
    void TearDown() override {
        slots.clear();
        atlas.reset();
        GameTest::TearDown();
    }

    AtlasSlot& reserve(int width, int height) {
        slots.push_back(atlas.Reserve(applicationRenderer, width, height));
        return slots.back();
    }

    // No two slots out share a pixel, and each lies on its page.
    ::testing::AssertionResult apart() const {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const SDL_Rect& a = slots[i].area();
            if (slots[i] && (a.x < 0 || a.y < 0 || a.x + a.w > 1024 || a.y + a.h > 1024)) {
                return ::testing::AssertionFailure() << describe(a) << " leaves its page";
            }
            for (std::size_t j = i + 1; j < slots.size(); ++j) {
                if (slots[i] && slots[j] && slots[i].texture() == slots[j].texture() &&
                    SDL_HasIntersection(&a, &slots[j].area()) == SDL_TRUE) {
                    return ::testing::AssertionFailure()
                           << describe(a) << " and " << describe(slots[j].area()) << " overlap";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    Atlas atlas;
    std::vector<AtlasSlot> slots;
};

TEST_F(AtlasTest, LabelsOfOneHeightShareShelvesAndTheRoomOfOneThatWent) {
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(reserve(60 + 13 * (i % 7), 28)) << "label " << i;
    }
    EXPECT_TRUE(apart());
    EXPECT_EQ(atlas.pageCount(), 1U);
    EXPECT_EQ(atlas.slotCount(), 40U);
    int bottom = 0;
    for (const AtlasSlot& slot : slots) {
        bottom = std::max(bottom, slot.area().y + slot.area().h);
    }
    EXPECT_LE(bottom, 4 * 28) << "40 labels of about 100 pixels fill four shelves of 1024";

    const SDL_Rect gone = slots[5].area();
    slots[5] = AtlasSlot{};
    EXPECT_EQ(atlas.slotCount(), 39U);
    const AtlasSlot& next = reserve(gone.w, 28);
    EXPECT_EQ(describe(next.area()), describe(gone)) << "the next label of its size takes its room";
    EXPECT_TRUE(apart());

    // A picture a little lower fits a shelf; a taller one opens a shelf of its own, and so does
    // one so low that it would waste most of a shelf.
    EXPECT_LT(reserve(30, 25).area().y, 4 * 28);
    EXPECT_GE(reserve(30, 30).area().y, 4 * 28);
    EXPECT_GE(reserve(30, 10).area().y, 4 * 28);
    EXPECT_TRUE(apart());
}

TEST_F(AtlasTest, ShelvesLeftEmptyAtTheBottomGoBackToThePage) {
    for (int i = 0; i < 20; ++i) {
        reserve(200, 28);
    }
    slots.clear();
    EXPECT_EQ(atlas.slotCount(), 0U);
    const AtlasSlot& tall = reserve(1024, 1024);
    ASSERT_TRUE(tall) << "the whole page is free again";
    EXPECT_EQ(describe(tall.area()), describe(SDL_Rect{0, 0, 1024, 1024}));
    EXPECT_EQ(atlas.pageCount(), 1U);
}

// A page opens whenever none has room, however many there are; only a picture wider than a page
// finds none. Of the pages left without slots one stays for the labels to come; the others go
// when the next slot is asked for, with their textures.
TEST_F(AtlasTest, PagesOpenAsTheyAreNeededAndOneSpareIsKept) {
    const std::int64_t textures = liveTextureCount();
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(reserve(1024, 1024)) << "page " << page;
    }
    EXPECT_NE(slots[0].texture(), slots[1].texture());
    EXPECT_NE(slots[1].texture(), slots[2].texture());
    ASSERT_TRUE(reserve(10, 10)) << "the pages are full: a fourth one opens";
    EXPECT_EQ(atlas.pageCount(), 4U);
    EXPECT_FALSE(atlas.Reserve(applicationRenderer, 2000, 20)) << "wider than a page";
    EXPECT_EQ(liveTextureCount(), textures + 4);

    slots.clear();
    EXPECT_EQ(atlas.pageCount(), 4U);
    // No texture can be made from here on: the spare page must serve.
    const FailingTextures noNewPage;
    ASSERT_TRUE(reserve(100, 28)) << "the spare page is the one used";
    EXPECT_EQ(atlas.pageCount(), 1U);
    EXPECT_EQ(liveTextureCount(), textures + 1);
    slots.clear();
    ASSERT_TRUE(reserve(100, 28)) << "the spare page is the one used";
    EXPECT_EQ(atlas.pageCount(), 1U);
    EXPECT_EQ(liveTextureCount(), textures + 1);
}

// A slot keeps its page alive after the atlas lets go of it, and the page goes with the slot.
TEST_F(AtlasTest, APageOutlivesTheAtlasOnlyAsLongAsItsSlots) {
    const std::int64_t textures = liveTextureCount();
    reserve(100, 28);
    atlas.reset();
    EXPECT_EQ(liveTextureCount(), textures + 1);
    ASSERT_TRUE(slots.back());
    slots.clear();
    EXPECT_EQ(liveTextureCount(), textures);
}

// Pages are of one size on every screen: at 7680 x 4320, four times the layout, the longest
// word's label still has room on one.
TEST_F(AtlasTest, TheLongestWordHasRoomOnAPageAtFourTimesTheLayout) {
    const Font font = openFont(fontPath, ViewportFor(7680, 4320).PointSize(asteroidFontSize));
    int widest = 0;
    int tallest = 0;
    for (const std::string& word : wordList) {
        int width = 0;
        int height = 0;
        ASSERT_EQ(TTF_SizeUTF8(font.layout(), word.c_str(), &width, &height), 0);
        widest = std::max(widest, width);
        tallest = std::max(tallest, height);
    }
    ASSERT_TRUE(reserve(widest, tallest)) << widest << " x " << tallest;
    int side = 0;
    SDL_QueryTexture(slots.back().texture(), nullptr, nullptr, &side, nullptr);
    EXPECT_EQ(side, atlasPageSide);
}

TEST_F(AtlasTest, NoPageWithoutTextures) {
    const FailingTextures failing;
    EXPECT_FALSE(reserve(100, 28));
    EXPECT_EQ(atlas.pageCount(), 0U);
}

}  // namespace
}  // namespace meteorkeys::testing
