#pragma once
// The two scenes outside the levels, built in code for a 540 x 960 portrait screen.
//
//   MainMenu                 Canvas, MainMenu
//     Backdrop, Planks       wooden wall behind everything
//     Title, Badge, BestScore
//     Play, About            buttons, each with a child "Text"
//     AboutPanel             hidden; VessaAbout (see buildAboutPanel)
//
//   LSCanvas                 Canvas, LSCanvas, LevelPages
//     Backdrop, Planks, Title
//     Grid/Page1 ... Page4   25 level buttons "Level1" ... "Level100" (5 x 5 per page),
//                            each with a child "Label", "LockedLabel" (the number greyed,
//                            on a locked tile), "Done" (the level's stars once it is won)
//                            and "LockedTap" (takes a tap on a locked tile)
//     StarTotal, LockedHint  the stars earned in all; what a locked tile waits for
//     Axes                   opens AxePanel: the throwables, each unlocked by a star total
//     PrevPage, PageLabel, NextPage
//     Exit, UnlockAll (hidden unless the service layer runs in debug mode), About
//     AboutPanel             hidden; no share texts from here
//     ExitPanel              hidden; the question before the app ends, Yes and No
#include <cstddef>
#include <cstdint>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/ui/Widgets.h"

namespace eng {
class Scene;
}

namespace content {

inline constexpr int kLevelsPerPage = 25;
inline constexpr int kLevelColumns = 5;

/// Fills the scene "MainMenu".
void buildMainMenu(eng::Scene& scene);
/// Fills the scene "LevelSelection".
void buildLevelSelection(eng::Scene& scene);

/// The about panel under `parent`: a dimmed full-screen backdrop (its image widget, which
/// also takes the taps meant for what lies below) carrying `VessaAbout`, with the wooden
/// frame, the app's name and version and the share, privacy, feedback and close buttons.
/// Hidden; returns its image widget.
eng::ImageWidget& buildAboutPanel(eng::Scene& scene, eng::GameObject& parent);

/// Pictures of a level button, painted once per process (128 x 128).
[[nodiscard]] eng::PictureRef unlockedLevelPicture();
[[nodiscard]] eng::PictureRef lockedLevelPicture();
[[nodiscard]] eng::PictureRef bossMarkPicture();  ///< a red disc with a skull

/// Shows one page of level buttons at a time; the pager buttons turn the pages.
/// Each level button also shows the stars its level has earned once it is won, whether it
/// is a boss level (a skull), and on a locked tile its number greyed; a tap on a locked tile
/// shakes it and says which level opens it. A pager button that leads nowhere is greyed out.
class LevelPages final : public eng::ComponentOf<LevelPages> {
public:
    std::vector<eng::ObjectRef> pages;
    eng::Weak<eng::Button> prevButton;
    eng::Weak<eng::Button> nextButton;
    eng::Weak<eng::TextWidget> pageLabel;  ///< "2 / 4"
    /// The parts of one level's tile that follow the progress.
    struct Tile {
        eng::ObjectRef tile;
        eng::ObjectRef done;                             ///< the stars, shown once the level is won
        std::vector<eng::Weak<eng::ImageWidget>> stars;  ///< three, left to right
        eng::ObjectRef lockedLabel;                      ///< the number greyed, while locked
        eng::ObjectRef lockedTap;                        ///< takes a tap while locked
        eng::Vec2 at;                                    ///< the tile's place as built
    };
    std::vector<Tile> tiles;  ///< per level, from level 1
    eng::PictureRef starEarned, starMissed;
    eng::Weak<eng::TextWidget> starTotal;   ///< "12 / 300"
    eng::ObjectRef lockedHintPanel;         ///< the dark strip behind the hint
    eng::Weak<eng::TextWidget> lockedHint;  ///< "Win level 6 first"

    static constexpr float SHAKE_SECONDS = 0.45f;
    static constexpr float HINT_SECONDS = 2.2f;

    /// Opens the page of the furthest level unlocked, so a returning player sees it at once.
    void Start() override;
    /// The stars and locks follow the saved progress; a shaken tile and the hint run down.
    void Update() override;
    /// A tap on the locked tile of `level`: it shakes, and the hint names the level to win.
    void lockedTapped(int level);
    [[nodiscard]] int shakingLevel() const { return shakeClock_ < SHAKE_SECONDS ? shakeLevel_ : 0; }
    void show(std::size_t page);
    void next() { show(current_ + 1); }
    void previous() { show(current_ > 0 ? current_ - 1 : 0); }
    [[nodiscard]] std::size_t current() const { return current_; }

private:
    std::uint64_t markedRevision_ = 0;  // the store's revision the marks show
    std::size_t current_ = 0;
    int shakeLevel_ = 0;
    float shakeClock_ = SHAKE_SECONDS;
    float hintClock_ = HINT_SECONDS;
};

/// The about panel's frame fitted to the buttons it shows: a button whose address the
/// settings leave empty is hidden, and the others close up under the version, OK below them.
class AboutPanelFit final : public eng::ComponentOf<AboutPanelFit> {
public:
    static constexpr float BASE_HEIGHT = 330;     ///< the frame with no button: name, version, OK
    static constexpr float ROW = 90;              ///< each shown button's row
    static constexpr float FIRST_ROW = 230;       ///< from the frame's top to the first button's centre
    static constexpr float NOTE_ROW = 178;        ///< from the frame's top to the share's note
    std::vector<eng::Weak<eng::Button>> buttons;  ///< top to bottom
    eng::Weak<eng::ImageWidget> frame;
    eng::Weak<eng::TextWidget> note;  ///< "Link copied", above the share button
    void Update() override;
};

/// A text shown for a moment and faded out ("Link copied" under the share button).
class TimedNote final : public eng::ComponentOf<TimedNote> {
public:
    float seconds = 2.0f;
    void show();
    void Update() override;

private:
    float clock_ = 0;
};

/// The axe screen over the level selection: every kind of axe with its picture and name,
/// a locked one greyed with the stars it asks for; a tap on an unlocked one chooses it
/// (kept in the store), a tap on a locked one shakes it.
class AxeChooser final : public eng::ComponentOf<AxeChooser> {
public:
    struct Slot {
        eng::ObjectRef tile;
        eng::Weak<eng::ImageWidget> picture;
        eng::ObjectRef lock;      ///< the lock and the stars asked for, while locked
        eng::ObjectRef selected;  ///< the frame around the chosen kind
        eng::Vec2 at;
    };
    eng::ObjectRef panel;
    std::vector<Slot> slots;  ///< one per kind, in the table's order

    void Update() override;
    void open();
    void close();
    /// A tap on the kind at `index`: chosen when unlocked, shaken when not.
    void choose(int index);

private:
    std::uint64_t shownRevision_ = 0;
    int shaking_ = -1;
    float shakeClock_ = 1;
};

}  // namespace content
