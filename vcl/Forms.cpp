// The form, the application object's start-up and its one event loop, and the default report
// of a failure that escapes a handler.
#include "vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Icon.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"
#include "vcl/StdCtrls.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {
// The process's own application object; it opens nothing until Initialize.
TApplication defaultApplication;

// A line for whoever reads standard error, written as it stands: no format is read into it.
void SayOnStderr(const std::string& line) {
    std::string out = line + '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}
}  // namespace

// ---- the form ----------------------------------------------------------------------------

void TForm::Close() {
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::InvalidateRect(const Rect& area) {
    invalid_ = Union(invalid_, Intersect(area, {0, 0, Width(), Height()}));
}

Rect TForm::PaintInvalid() {
    Rect area = invalid_;
    invalid_ = {};  // painting may ask for more (a label sizing itself); keep that for next time
    if (area.Empty()) return {};
    if (frame_.Width() != Width() || frame_.Height() != Height()) frame_.SetSize(Width(), Height());
    TCanvas canvas(frame_);
    PaintControls(canvas, area);
    return area;
}

void TForm::PaintBackground(TCanvas& canvas, const Rect& area) {
    canvas.FillRect(area, color_);
}

void TForm::Resize(int width, int height) {
    SetBounds(0, 0, width, height);
    Realign();
    InvalidateRect({0, 0, width, height});
}

namespace {
template <class T, std::size_t N>
T ValueByName(const std::pair<std::string_view, T> (&names)[N], const TPropertyValue& value,
              const char* what) {
    const std::string& name = IdentifierValue(value);
    for (auto& [n, v] : names)
        if (n == name) return v;
    throw Exception(std::string("unknown ") + what + " '" + name + "'");
}

int ClientExtent(const TPropertyValue& value) {
    std::int64_t v = IntegerValue(value);
    if (v < 1 || v > 16384) throw Exception("client size out of range");
    return int(v);
}
}  // namespace

bool TForm::ReadProperty(std::string_view name, const TPropertyValue& value) {
    static constexpr std::pair<std::string_view, TFormBorderStyle> kBorderStyles[] = {
        {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
        {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin},
    };
    static constexpr std::pair<std::string_view, TPosition> kPositions[] = {
        {"poDesigned", poDesigned},
        {"poDefault", poDefault},
        {"poDefaultPosOnly", poDefaultPosOnly},
        {"poDefaultSizeOnly", poDefaultSizeOnly},
        {"poScreenCenter", poScreenCenter},
    };
    if (name == "Left") {
        designPosition_.x = int(IntegerValue(value));
    } else if (name == "Top") {
        designPosition_.y = int(IntegerValue(value));
    } else if (name == "ClientWidth") {
        Resize(ClientExtent(value), Height());
    } else if (name == "ClientHeight") {
        Resize(Width(), ClientExtent(value));
    } else if (name == "BorderStyle") {
        borderStyle_ = ValueByName(kBorderStyles, value, "border style");
    } else if (name == "Position") {
        position_ = ValueByName(kPositions, value, "position");
    } else if (name == "Caption") {
        caption_ = StringValue(value);
    } else if (name == "Color") {
        color_ = ColorValue(value);
    } else if (name.starts_with("Font.")) {
        return font_.ReadProperty(name.substr(5), value);
    } else if (name == "BorderIcons") {
        // Without a caption bar there is nowhere to show them; the set is only checked.
        if (value.kind != TPropertyValue::Kind::Set) throw Exception("expected a set");
    } else if (name == "Scaled") {
        // Nothing is ever scaled for the screen's density: only False can be honoured.
        if (BooleanValue(value)) throw Exception("only Scaled = False is supported");
    } else if (name == "OldCreateOrder") {
        BooleanValue(value);
    } else if (name == "PixelsPerInch" || name == "TextHeight") {
        IntegerValue(value);  // design-time facts; positions are used as stored
    } else {
        return TComponent::ReadProperty(name, value);
    }
    return true;
}

// ---- helpers of the application object --------------------------------------------------

Point CenterOn(const Rect& monitor, int width, int height) {
    // C++ division truncates toward zero, as the platform's centring does.
    return {monitor.x + (monitor.w - width) / 2, monitor.y + (monitor.h - height) / 2};
}

std::string TitleFromFileName(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of(kPathDelimiters) + 1);
    name = name.substr(0, name.find('.'));
    // The first character keeps its case, whatever script it is in.
    std::size_t first = std::max<std::size_t>(Utf8SequenceLength(name), name.empty() ? 0 : 1);
    return std::string(name.substr(0, first)) + AnsiLowerCase(name.substr(first));
}

std::string ReportText(std::string_view message) {
    if (message.empty()) return {};
    // The last character, not the last byte: a message may end in any script.
    std::size_t last = message.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(message[last]) & 0xC0) == 0x80) --last;
    unsigned char lead = static_cast<unsigned char>(message[last]);
    bool afterFullStop = lead >= 0x80 || lead > '.';
    return afterFullStop ? std::string(message) + "." : std::string(message);
}

void RegisterStandardClasses() {
    RegisterClass<TImage>("TImage");
    RegisterClass<TLabel>("TLabel");
    RegisterClass<TTimer>("TTimer");
    auto jpeg = []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); };
    TPicture::RegisterFileFormat("jpeg", "JPEG Image File", "TJPEGImage", jpeg);
    TPicture::RegisterFileFormat("jpg", "JPEG Image File", "TJPEGImage", jpeg);
}

namespace {
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}
}  // namespace

// ---- the application object --------------------------------------------------------------

TApplication::TApplication(std::unique_ptr<WindowSystem> windowSystem)
    : TComponent(nullptr), windowSystem_(std::move(windowSystem)), previous_(Application) {
    Application = this;
}

TApplication::~TApplication() {
    // Forms and their timers go while the window system they use is still there.
    DestroyComponents();
    Application = previous_;
}

void TApplication::Initialize() {
    OpenClosedStandardStreams();  // before anything opens a file or a connection
    RegisterStandardClasses();
    if (title_.empty()) title_ = TitleFromFileName(ProgramFileName());
    if (!windowSystem_) windowSystem_ = CreatePlatformWindowSystem();
    ShowCmd = windowSystem_->StartupShowCommand();
}

WindowSystem& TApplication::Platform() {
    if (!windowSystem_) windowSystem_ = CreatePlatformWindowSystem();
    return *windowSystem_;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form, const TPublished& published) {
    TForm& f = static_cast<TForm&>(InsertComponent(std::move(form)));
    std::string resource = UpperCase(published.className);
    std::span<const std::uint8_t> text = FindResource(resource);
    if (text.empty()) throw Exception("Resource " + resource + " not found");
    try {
        ReadDefinition(f, {reinterpret_cast<const char*>(text.data()), text.size()}, published,
                       [](std::string_view name) { return FindResource(name); });
    } catch (const EReadError& e) {
        throw EReadError(resource + " " + e.Message());
    }
    if (mainForm_) return;
    mainForm_ = &f;

    WindowSettings settings;
    // Asked once: the answer costs round trips to the server, and showing uses it again.
    monitor_ = Platform().PrimaryMonitor();
    Point at = f.Position() == poScreenCenter ? CenterOn(monitor_, f.Width(), f.Height())
                                              : f.DesignPosition();
    settings.bounds = {at.x, at.y, f.Width(), f.Height()};
    settings.borderless = f.BorderStyle() == bsNone;
    settings.title = title_;
    settings.caption = f.Caption();
    if (auto icon = FindResource("MAINICON"); !icon.empty()) {
        IconImage image = ReadIcon(icon, 32);
        settings.iconWidth = image.width;
        settings.iconHeight = image.height;
        settings.iconArgb = std::move(image.argb);
    }
    Platform().CreateWindow(settings);
}

void TApplication::Run() {
    if (!mainForm_) return;
    ShowMainForm();
    while (!terminated_) {
        PaintAndPresent();
        WindowEvent event = Platform().WaitEvent(-1);
        Dispatch(event);
    }
}

void TApplication::ProcessMessages() {
    while (!terminated_) {
        PaintAndPresent();
        WindowEvent event = Platform().WaitEvent(0);
        if (event.kind == WindowEvent::Kind::None) break;
        Dispatch(event);
    }
}

void TApplication::ShowMainForm() {
    const Rect& monitor = monitor_;
    if (ShowCmd == ShowCommand::Maximized) {
        // Only the client-aligned background grows; the rest keep their places.
        mainForm_->Resize(monitor.w, monitor.h);
        Platform().ShowWindow(ShowCmd, monitor);
    } else {
        Point at = mainForm_->Position() == poScreenCenter
                       ? CenterOn(monitor, mainForm_->Width(), mainForm_->Height())
                       : mainForm_->DesignPosition();
        Platform().ShowWindow(ShowCmd, {at.x, at.y, mainForm_->Width(), mainForm_->Height()});
    }
    // Nothing can be seen before the window system exposes the window; paint then, once.
    mainForm_->Validate();
}

// Every pending repaint is painted and handed to the window system before the loop waits, so
// nothing (a timer tick least of all) is delivered while an older look is on the screen. What
// painting asks for on its way (a label sizing itself to its text) is painted too before any of
// it goes: one look, one update, never the pressed button a frame before the whole notice.
void TApplication::PaintAndPresent() {
    if (painting_) return;
    struct Painting {
        explicit Painting(bool& flag) : flag(flag) { flag = true; }
        ~Painting() { flag = false; }
        bool& flag;
    } painting(painting_);
    Rect painted;
    while (mainForm_ && mainForm_->NeedsPaint()) {
        try {
            painted = Union(painted, mainForm_->PaintInvalid());
        } catch (const Exception& e) {
            // Behind the report the window shows what was painted before the failure.
            Present(painted);
            ShowException(e);
        }
    }
    Present(painted);
}

void TApplication::Present(Rect& painted) {
    if (painted.Empty() || !mainForm_) return;
    Rect area = std::exchange(painted, {});
    try {
        Platform().Present(mainForm_->Frame(), area);
    } catch (const Exception& e) {
        ShowException(e);
    }
}

void TApplication::Dispatch(const WindowEvent& event) {
    try {
        switch (event.kind) {
            case WindowEvent::Kind::Expose:
                mainForm_->InvalidateRect(event.area);
                break;
            case WindowEvent::Kind::Resize:
                mainForm_->Resize(event.area.w, event.area.h);
                break;
            case WindowEvent::Kind::MouseMove:
            case WindowEvent::Kind::ButtonDown:
            case WindowEvent::Kind::ButtonUp:
                HandleMouse(event);
                break;
            case WindowEvent::Kind::Close:
                mainForm_->Close();
                break;
            case WindowEvent::Kind::Timer:
                if (auto it = timers_.find(event.timer); it != timers_.end()) it->second->Tick();
                break;
            case WindowEvent::Kind::None:
                break;
        }
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(Exception(e.what()));
    }
}

// The mouse goes to the last control that is visible, enabled and under the pointer; a click is
// a left press and release over the same control.
void TApplication::HandleMouse(const WindowEvent& event) {
    TControl* target = mainForm_->ControlAtPos(event.pos);
    if (event.kind == WindowEvent::Kind::ButtonDown && event.button == 1) {
        pressed_ = target;
    } else if (event.kind == WindowEvent::Kind::ButtonUp && event.button == 1) {
        TControl* pressed = pressed_;
        pressed_ = nullptr;
        if (pressed && pressed == target) target->Click();
        // The click may have changed who takes the mouse here (Install hands it to the
        // pressed button), so the cursor follows at once.
        target = mainForm_->ControlAtPos(event.pos);
    }
    CursorShape shape =
        target && target->Cursor() == crHandPoint ? CursorShape::HandPoint : CursorShape::Arrow;
    if (shape != cursor_) {
        cursor_ = shape;
        Platform().SetCursor(shape);
    }
    // A click may bring text (the notice), and the first look has none: what drawing it needs
    // is loaded once the pointer is on something that takes clicks, well ahead of the click
    // itself. A start that never gets there never loads it.
    if (!textPrepared_ && target && target->OnClick) {
        textPrepared_ = true;
        PrepareTextDrawing();
    }
}

void TApplication::ShowException(const Exception& e) {
    pressed_ = nullptr;  // the box took the mouse; a release after it is no click
    // Behind the box the window shows what the failed handler had already changed.
    PaintAndPresent();
    std::string text = ReportText(e.Message());
    try {
        Platform().MessageBox(title_, text);
    } catch (const Exception& boxFailure) {
        // The report still reaches someone, and the loop goes on as after a dismissed box.
        SayOnStderr(ReportName() + ": " + text +
                    " (no message box could show it: " + boxFailure.Message() + ")");
    }
}

std::string TApplication::ReportName() const {
    return title_.empty() ? "autorun" : title_;
}

int TApplication::ReportStartupFailure(const Exception& e) {
    SayOnStderr(ReportName() + ": " + e.Message());
    return 1;
}

void ReportOnce(const std::string& message) {
    static std::set<std::string> said;
    if (!said.insert(message).second) return;
    std::string name = Application ? Application->ReportName() : "autorun";
    SayOnStderr(name + ": " + message);
}

}  // namespace vcl
