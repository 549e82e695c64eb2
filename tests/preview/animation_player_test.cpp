#include "fake_preview_host.h"
#include "gui_test_registry.h"

#include "preview/animation_player.h"
#include "preview/checkerboard.h"
#include "preview/preview_window.h"
#include "preview/transparency_controls.h"

#include <QWheelEvent>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace sprite {

namespace {

const std::vector<QColor> kColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

} // namespace

// The player driven tick by tick: ticks are called directly, never waited for.
class AnimationPlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void starts_playing_frame_zero();
    void delay_follows_the_speed_data();
    void delay_follows_the_speed();
    void loop_wraps_to_the_first_frame();
    void loop_off_stops_on_the_last_frame_and_replay_rewinds();
    void replay_with_the_last_frame_due_goes_to_frame_zero();
    void replay_after_switching_loop_on_shows_the_last_frame_once_more();
    void replay_while_playing_keeps_one_pending_tick();
    void single_frame();
    void zoom_steps_and_limits();
    void zoom_sizes_data();
    void zoom_sizes();
    void new_frames_show_at_once_when_stopped();
    void destroyed_with_a_tick_pending();
    void keyboard_plays_pauses_zooms_and_saves();
    void zoom_renders_only_what_the_room_shows();
    void a_large_zoom_pans_and_keeps_its_view();
    void the_display_takes_the_keys_and_steps_while_paused();
    void onion_skin_shows_the_frame_before_faintly();
    void eyedropper_picks_from_the_frame_shown();

private:
    // A shown window playing one 64 x 64 frame whose pixels all differ.
    QImage show_patterned_frame();
    QSize room() const;
    void build(const std::vector<QColor>& colours, QSize size = QSize(20, 20));
    // The colour at the centre of the animation display, -1 as "nothing shown".
    QRgb shown() const;
    QSize shown_size() const { return anim()->pixmap().size(); }
    QLabel* anim() const { return window_->findChild<QLabel*>(QStringLiteral("lbl_anim")); }
    QCheckBox* loop() const { return window_->findChild<QCheckBox*>(QStringLiteral("chk_loop")); }
    QSlider* fps() const { return window_->findChild<QSlider*>(QStringLiteral("sld_fps")); }
    const PlayerState& state() const { return window_->player().state(); }
    AnimationPlayer& player() { return window_->player(); }
    bool one_tick_pending() const { return state().job && state().job->isActive(); }

    std::unique_ptr<QWidget> owner_;
    test::FakePreviewHost host_;
    QPointer<PreviewWindow> window_;
};

void AnimationPlayerTest::init()
{
    owner_ = std::make_unique<QWidget>();
    build(kColours);
}

void AnimationPlayerTest::cleanup()
{
    owner_.reset();
}

void AnimationPlayerTest::build(const std::vector<QColor>& colours, QSize size)
{
    if (window_)
        delete window_;
    window_ = new PreviewWindow(owner_.get(), host_, test::sheet_of(colours, size));
}

QRgb AnimationPlayerTest::shown() const
{
    const QImage image = anim()->pixmap().toImage();
    return image.isNull() ? QRgb(-1) : image.pixel(image.width() / 2, image.height() / 2);
}

void AnimationPlayerTest::starts_playing_frame_zero()
{
    QCOMPARE(shown(), QColor(Qt::red).rgb());
    QCOMPARE(state().idx, 1);
    QVERIFY(state().is_playing);
    QVERIFY(one_tick_pending());
    QCOMPARE(state().job->interval(), 100);
    QVERIFY(loop()->isChecked());
    QCOMPARE(fps()->value(), 10);
    QCOMPARE(fps()->minimum(), 1);
    QCOMPARE(fps()->maximum(), 60);
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("lbl_zoom"))->text(), QStringLiteral("x1.0"));
    QCOMPARE(window_->findChild<QPushButton*>(QStringLiteral("btn_play"))->text(), QStringLiteral("▶ Play / Replay"));
}

void AnimationPlayerTest::delay_follows_the_speed_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("delay");
    // 0 and below only reach the rule, never the slider.
    for (const auto& [fps, delay] : std::vector<std::pair<int, int>>{
             {1, 1000}, {3, 333}, {7, 142}, {10, 100}, {24, 41}, {30, 33}, {59, 16}, {60, 16}, {0, 1000}, {-5, 1000}})
        QTest::addRow("%d fps", fps) << fps << delay;
}

void AnimationPlayerTest::delay_follows_the_speed()
{
    QFETCH(int, fps);
    QFETCH(int, delay);
    QCOMPARE(FrameTiming(fps).tick_delay_ms(0), delay);
    if (fps < 1)
        return;
    this->fps()->setValue(fps);
    // The tick already pending keeps its delay; the next scheduling takes the new one.
    QCOMPARE(state().job->interval(), 100);
    player().animate_loop();
    QCOMPARE(state().job->interval(), delay);
    // The ticks after it keep the sum on time: 60 fps goes 16, 17, 17.
    for (qint64 tick = 1; tick < 4; ++tick) {
        player().animate_loop();
        QCOMPARE(state().job->interval(), FrameTiming(fps).tick_delay_ms(tick));
    }
}

void AnimationPlayerTest::loop_wraps_to_the_first_frame()
{
    const QRgb expected[] = {QColor(Qt::green).rgb(), QColor(Qt::blue).rgb(), QColor(Qt::yellow).rgb(),
        QColor(Qt::red).rgb(), QColor(Qt::green).rgb()};
    const int idx_after[] = {2, 3, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        player().animate_loop();
        QCOMPARE(shown(), expected[i]);
        QCOMPARE(state().idx, idx_after[i]);
        QVERIFY(one_tick_pending());
    }
}

void AnimationPlayerTest::loop_off_stops_on_the_last_frame_and_replay_rewinds()
{
    loop()->setChecked(false);
    for (int i = 0; i < 3; ++i)
        player().animate_loop();
    QCOMPARE(shown(), QColor(Qt::yellow).rgb());
    QCOMPARE(state().idx, 3);
    QVERIFY(!state().is_playing);
    QVERIFY(!one_tick_pending());
    player().animate_loop(); // a stray tick while stopped does nothing
    QCOMPARE(state().idx, 3);

    player().restart_anim();
    QCOMPARE(shown(), QColor(Qt::red).rgb());
    QCOMPARE(state().idx, 1);
    QVERIFY(state().is_playing);
    QVERIFY(one_tick_pending());
    for (int i = 0; i < 3; ++i)
        player().animate_loop();
    QCOMPARE(shown(), QColor(Qt::yellow).rgb());
    QVERIFY(!state().is_playing);
}

void AnimationPlayerTest::replay_with_the_last_frame_due_goes_to_frame_zero()
{
    player().animate_loop();
    player().animate_loop(); // frame 2 on screen, frame 3 due
    loop()->setChecked(false);
    window_->findChild<QPushButton*>(QStringLiteral("btn_play"))->click();
    QCOMPARE(shown(), QColor(Qt::red).rgb());
    QCOMPARE(state().idx, 1);
}

void AnimationPlayerTest::replay_after_switching_loop_on_shows_the_last_frame_once_more()
{
    loop()->setChecked(false);
    for (int i = 0; i < 3; ++i)
        player().animate_loop();
    QVERIFY(!state().is_playing);
    loop()->setChecked(true);
    player().restart_anim();
    QCOMPARE(shown(), QColor(Qt::yellow).rgb());
    QCOMPARE(state().idx, 0);
    player().animate_loop();
    QCOMPARE(shown(), QColor(Qt::red).rgb());
}

void AnimationPlayerTest::replay_while_playing_keeps_one_pending_tick()
{
    const QTimer* timer = state().job;
    for (int i = 0; i < 3; ++i) {
        player().restart_anim();
        QCOMPARE(shown(), QColor(kColours[static_cast<size_t>(i + 1)]).rgb());
        QCOMPARE(state().job.data(), timer);
        QVERIFY(one_tick_pending());
    }
    QCOMPARE(window_->findChildren<QTimer*>().size(), 1);
    // Left alone, it plays on by itself at the set speed.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QColor(Qt::red).rgb(), 2000);
}

void AnimationPlayerTest::single_frame()
{
    build({Qt::magenta});
    QCOMPARE(state().idx, 0);
    QVERIFY(one_tick_pending());
    player().animate_loop();
    QCOMPARE(shown(), QColor(Qt::magenta).rgb());
    QCOMPARE(state().idx, 0);
    QVERIFY(one_tick_pending());
    loop()->setChecked(false);
    player().animate_loop();
    QVERIFY(!state().is_playing);
    QVERIFY(!one_tick_pending());
}

void AnimationPlayerTest::zoom_steps_and_limits()
{
    auto* label = window_->findChild<QLabel*>(QStringLiteral("lbl_zoom"));
    auto* in = window_->findChild<QPushButton*>(QStringLiteral("btn_zoom_in"));
    auto* out = window_->findChild<QPushButton*>(QStringLiteral("btn_zoom_out"));
    QCOMPARE(in->text(), QStringLiteral("+"));
    QCOMPARE(out->text(), QStringLiteral("-"));
    const int idx = state().idx;
    for (int i = 0; i < 18; ++i)
        in->click();
    QCOMPARE(label->text(), QStringLiteral("x10.0"));
    QCOMPARE(shown_size(), QSize(200, 200));
    in->click();
    QCOMPARE(state().scale, 10.0);
    QCOMPARE(label->text(), QStringLiteral("x10.0"));
    for (int i = 0; i < 19; ++i)
        out->click();
    QCOMPARE(label->text(), QStringLiteral("x0.5"));
    out->click();
    QCOMPARE(state().scale, 0.5);
    QCOMPARE(shown_size(), QSize(10, 10));
    out->click();
    QCOMPARE(label->text(), QStringLiteral("x0.5"));
    // Zooming redraws the frame due next without moving on or touching the timer.
    QCOMPARE(state().idx, idx);
    QCOMPARE(shown(), QColor(kColours[static_cast<size_t>(idx)]).rgb());
    QCOMPARE(state().job->interval(), 100);

    loop()->setChecked(false);
    for (int i = 0; i < 3; ++i)
        player().animate_loop();
    in->click();
    QCOMPARE(shown_size(), QSize(20, 20));
    QCOMPARE(shown(), QColor(Qt::yellow).rgb());
    QVERIFY(!one_tick_pending());
}

void AnimationPlayerTest::zoom_sizes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<double>("delta");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("45 at x1.5") << QSize(45, 45) << 0.5 << QSize(67, 67);
    QTest::newRow("45 at x0.5") << QSize(45, 45) << -0.5 << QSize(22, 22);
    QTest::newRow("1 at x0.5") << QSize(1, 1) << -0.5 << QSize(1, 1);
    QTest::newRow("3 x 1 at x0.5") << QSize(3, 1) << -0.5 << QSize(1, 1);
}

void AnimationPlayerTest::zoom_sizes()
{
    QFETCH(QSize, frame);
    QFETCH(double, delta);
    QFETCH(QSize, shown);
    build({Qt::red, Qt::blue}, frame);
    QCOMPARE(shown_size(), frame);
    player().change_zoom(delta);
    QCOMPARE(shown_size(), shown);
}

void AnimationPlayerTest::new_frames_show_at_once_when_stopped()
{
    loop()->setChecked(false);
    for (int i = 0; i < 3; ++i)
        player().animate_loop();
    QImage clear(30, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    player().set_frames(FrameList(state().current_frames.size(), clear));
    // Stopped, the frame on screen is drawn again from the new frames at once.
    QVERIFY(shown() != QColor(Qt::yellow).rgb());
    QCOMPARE(shown_size(), QSize(30, 10));
    player().change_zoom(0);
    QCOMPARE(shown_size(), QSize(30, 10));
    // Transparent frames show the checkerboard.
    const QImage image = anim()->pixmap().toImage();
    QCOMPARE(image.pixel(0, 0), qRgb(204, 204, 204));
    QCOMPARE(image.pixel(15, 0), qRgb(255, 255, 255));
}

void AnimationPlayerTest::destroyed_with_a_tick_pending()
{
    fps()->setValue(60);
    player().animate_loop();
    QVERIFY(one_tick_pending());
    delete window_;
    QTest::qWait(100); // past several 16 ms delays: no tick may reach the dead window
    QVERIFY(!window_);
}

void AnimationPlayerTest::keyboard_plays_pauses_zooms_and_saves()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_Space);
    QVERIFY(!state().is_playing);
    QVERIFY(!one_tick_pending());
    const QRgb paused = shown();
    // idx names the frame on screen while paused (a slow build may have
    // played a frame or two before the key came).
    QCOMPARE(paused, state().current_frames[size_t(state().idx)].pixel(0, 0));
    QTest::keyClick(window_, Qt::Key_Plus); // a zoom redraws that frame, not the next
    QCOMPARE(shown(), paused);
    QCOMPARE(shown_size(), QSize(30, 30));
    QTest::keyClick(window_, Qt::Key_Minus);
    QTest::keyClick(window_, Qt::Key_Space);
    QVERIFY(state().is_playing);
    QVERIFY(one_tick_pending());
    QCOMPARE(shown(), paused); // plays on from where it stopped
    player().animate_loop();
    QVERIFY(shown() != paused);
    QTest::keyClick(window_, Qt::Key_Plus);
    QTest::keyClick(window_, Qt::Key_Equal); // "+" without Shift
    QCOMPARE(state().scale, 2.0);
    QTest::keyClick(window_, Qt::Key_Minus);
    QCOMPARE(state().scale, 1.5);
    QTest::keyClick(window_, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(host_.fake_dialogs.save_requests.size(), size_t(1)); // cancelled: nothing more
}

QImage AnimationPlayerTest::show_patterned_frame()
{
    build({Qt::red}, QSize(64, 64));
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_))
        qFatal("window not exposed");
    QImage frame(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            frame.setPixel(x, y, qRgba(x * 4, y * 4, (x ^ y) * 4, 128 + (x + y) % 128));
    player().set_frames({frame});
    player().change_zoom(0); // drawn now
    return frame;
}

QSize AnimationPlayerTest::room() const
{
    return window_->findChild<QWidget*>(QStringLiteral("anim_room"))->size() - QSize(4, 4);
}

// x10 on a 64 x 64 frame is 640 pixels a side: more than the room is high.
void AnimationPlayerTest::zoom_renders_only_what_the_room_shows()
{
    const QImage frame = show_patterned_frame();
    for (int step = 0; step <= 18; ++step) {
        if (step > 0)
            player().change_zoom(0.5);
        const int side = static_cast<int>(64 * state().scale);
        const QSize zoomed(side, side);
        const QRect part = player().visible_part(zoomed);
        QCOMPARE(part.size(), zoomed.boundedTo(room()));
        QCOMPARE(shown_size(), part.size());
        // Centred: as far from either edge as the pixels allow.
        QVERIFY(std::abs(part.left() - (side - part.right() - 1)) <= 1);
        QVERIFY(std::abs(part.top() - (side - part.bottom() - 1)) <= 1);
        // The very pixels of the whole zoomed render, in that part.
        QCOMPARE(anim()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            render_over_checkerboard(frame, zoomed).copy(part));
    }
    QVERIFY(room().height() < 640); // otherwise the window showed it all
}

void AnimationPlayerTest::a_large_zoom_pans_and_keeps_its_view()
{
    show_patterned_frame();
    for (int i = 0; i < 18; ++i)
        player().change_zoom(0.5);
    const QSize zoomed(640, 640);
    const QRect centred = player().visible_part(zoomed);
    QCOMPARE(anim()->cursor().shape(), Qt::OpenHandCursor);

    // The room is wider than 640 but not as high: dragged up and to the
    // left, the view moves down, and across there is nothing more to see.
    QCOMPARE(centred.width(), 640);
    const QPoint from(50, 50);
    QTest::mousePress(anim(), Qt::LeftButton, {}, from);
    QTest::mouseMove(anim(), from + QPoint(-30, -20));
    QTest::mouseRelease(anim(), Qt::LeftButton, {}, from + QPoint(-30, -20));
    QRect moved = player().visible_part(zoomed);
    QCOMPARE(moved.topLeft(), centred.topLeft() + QPoint(0, 20));

    // Play and its ticks keep the view.
    player().restart_anim();
    player().animate_loop();
    QCOMPARE(player().visible_part(zoomed), moved);

    // A wheel notch down moves it 40 pixels down; far past the edge it stops there.
    QWheelEvent notch(QPointF(10, 10), anim()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(anim(), &notch);
    QCOMPARE(player().visible_part(zoomed).topLeft(), moved.topLeft() + QPoint(0, 40));
    player().pan(QPoint(-5000, -5000));
    moved = player().visible_part(zoomed);
    QCOMPARE(moved.bottomRight(), QPoint(639, 639));
    QCOMPARE(anim()->pixmap().size(), moved.size());
}

// A new window's focus is on the display; there the keys play, pause and
// step, and the counter follows.
void AnimationPlayerTest::the_display_takes_the_keys_and_steps_while_paused()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QCOMPARE(QApplication::focusWidget(), anim());
    auto* counter = window_->findChild<QLabel*>(QStringLiteral("lbl_counter"));
    QCOMPARE(counter->text(), QStringLiteral("1 / 4"));
    QTest::keyClick(anim(), Qt::Key_Right); // playing: arrows do nothing
    QCOMPARE(state().idx, 1);
    QTest::keyClick(anim(), Qt::Key_Space);
    QVERIFY(!state().is_playing);
    const struct {
        Qt::Key key;
        QColor colour;
        const char* count;
    } steps[] = {{Qt::Key_Left, Qt::yellow, "4 / 4"}, {Qt::Key_Right, Qt::red, "1 / 4"},
        {Qt::Key_Right, Qt::green, "2 / 4"}, {Qt::Key_Right, Qt::blue, "3 / 4"}, {Qt::Key_Home, Qt::red, "1 / 4"},
        {Qt::Key_Left, Qt::yellow, "4 / 4"}, {Qt::Key_Left, Qt::blue, "3 / 4"}};
    for (const auto& step : steps) {
        QTest::keyClick(anim(), step.key);
        QCOMPARE(shown(), step.colour.rgb());
        QCOMPARE(counter->text(), QString::fromLatin1(step.count));
    }
    // Playing on starts from the frame stepped to.
    QTest::keyClick(anim(), Qt::Key_Space);
    QVERIFY(state().is_playing);
    QCOMPARE(shown(), QColor(Qt::blue).rgb());
    player().animate_loop();
    QCOMPARE(shown(), QColor(Qt::yellow).rgb());
    // A click elsewhere takes the focus away; a click on the display brings it back.
    QTest::mouseClick(window_->findChild<QWidget*>(QStringLiteral("rb_none")), Qt::LeftButton);
    QVERIFY(!anim()->hasFocus());
    QTest::mouseClick(anim(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(anim()->hasFocus());
}

void AnimationPlayerTest::onion_skin_shows_the_frame_before_faintly()
{
    // Frame 1 is clear but for its left half; frame 0 is opaque red.
    QImage clear_half(20, 20, QImage::Format_ARGB32);
    clear_half.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            clear_half.setPixel(x, y, qRgb(0, 0, 255));
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    player().set_frames({red, clear_half});
    loop()->setChecked(false);
    player().animate_loop(); // draws frame 1
    window_->findChild<QCheckBox*>(QStringLiteral("chk_onion"))->setChecked(true);
    const QImage image = anim()->pixmap().toImage();
    // Red at 30 % over the board's grey (204) and white cells; frame 1's own pixels on top.
    const auto red_over = [](int board) {
        const auto mix = [](int src, int dst) {
            constexpr int a = (255 * 30 + 50) / 100;
            return (src * a + dst * (255 - a) + 127) / 255;
        };
        return qRgb(mix(255, board), mix(0, board), mix(0, board));
    };
    QCOMPARE(image.pixel(15 + 2, 5 + 2), red_over(255)); // the board's second cell is white
    QCOMPARE(image.pixel(15 + 2, 12 + 2), red_over(204)); // the cell below it grey
    QCOMPARE(image.pixel(3 + 2, 3 + 2), qRgb(0, 0, 255));
    window_->findChild<QCheckBox*>(QStringLiteral("chk_onion"))->setChecked(false);
    QCOMPARE(anim()->pixmap().toImage().pixel(15 + 2, 5 + 2), qRgb(255, 255, 255));
}

// A wide strip's display is too thin to hit; the animation display picks
// from the frame it shows, at any zoom.
void AnimationPlayerTest::eyedropper_picks_from_the_frame_shown()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTest::keyClick(anim(), Qt::Key_Space); // paused on red
    QTest::keyClick(anim(), Qt::Key_Right); // green
    player().change_zoom(1.0); // x2.0
    QCOMPARE(player().strip_pixel(QPoint(2, 2)), QPoint(20, 0)); // frame 1's first pixel
    QCOMPARE(player().strip_pixel(QPoint(2 + 39, 2 + 39)), QPoint(39, 19));
    QVERIFY(!player().strip_pixel(QPoint(1, 1))); // the band around the frame
    window_->transparency().toggle_eyedropper();
    QTest::mouseClick(anim(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(window_->transparency().state().trans_color, (Rgb{0, 255, 0})); // Qt::green
    QVERIFY(!window_->transparency().state().is_eyedropper);
    // Escape leaves the eyedropper without a pick.
    window_->transparency().toggle_eyedropper();
    QTest::keyClick(window_, Qt::Key_Escape);
    QVERIFY(!window_->transparency().state().is_eyedropper);
    QCOMPARE(window_->transparency().state().trans_color, (Rgb{0, 255, 0}));
}

} // namespace sprite

SPRITE_GUI_TEST(animation_player_test, sprite::AnimationPlayerTest);
#include "animation_player_test.moc"
