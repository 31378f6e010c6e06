/*
 * Turns keyboard, mouse, touch and joystick input into per-frame state that the rest of the engine
 * reads: key codes with previous-frame copies, a layout-space pointer, a list of TouchPoint
 * contacts, and joystick axes and buttons. Window and device events only record raw data (mouse
 * coordinates, button messages, touch tags); poll() must run once per frame to fold them into the
 * readable state, and pollKeyPress() or wasKeyPressed() then compare this frame's keys against the
 * last one. The input mode (mouse or touch) decides where the pointer comes from, and each mode
 * change notifies every object in Qel::objectList.
 */
#include "media/QelInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/BasicLinkIterator.h"
#include "engine/ErrorManager.h"
#include "engine/Logger.h"
#include "engine/MemoryIniFile.h"
#include "engine/ObjectListEntry.h"
#include "engine/Qel.h"
#include "engine/SettingsReader.h"
#include "media/InputEnvironment.h"
#include "media/TouchPoint.h"
#include "platform/DirectInput.h"
#include "platform/JoystickDevice.h"
#include "platform/KeyCodeTable.h"
#include "platform/KeyboardDevice.h"

QEL_IMPLEMENT_CLASS(QelInput, nullptr, nullptr)

namespace {

constexpr const char16_t* section = u"QelInput";

// A code counts as down when the high bit (0x80) of its state byte is set, whatever the other bits
// hold.
bool down(const uint8_t* states, int code) { return (states[code] & 0x80) != 0; }

float clampUnit(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }

// The longest key-repeat delay or rate, in seconds: a key held longer than this before it repeats
// does not repeat in any way a player would notice.
constexpr double MAX_REPEAT_SECONDS = 10.0;

}  // namespace

// A null environment falls back to the default one. Settings are read before any device is created
// because the two tracking flags decide whether the keyboard and joysticks are opened at all.
QelInput::QelInput(InputEnvironment* environment) : env(environment ? environment : &InputEnvironment::getDefault()) {
    qelLog(u"QelInput::QelInput", u"Starting...");
    // Every slot gets a placeholder name, so slots left empty by enumeration still show a numbered
    // label.
    for (int n = 0; n < INPUT_MAX_JOYSTICKS; ++n) joystickNames[n] = format(u"(%d) --", n + 1);
    readSettings();

    dxInput = platform::DirectInput::create();
    QEL_ASSERT(u"QelInput::QelInput", dxInput != nullptr);
    if (bTrackKeyboard) {
        qelLog(u"QelInput::QelInput", u"Grabbing keyboard.");
        keyboardDevice = dxInput->createKeyboard();
        QEL_ASSERT(u"QelInput::QelInput", keyboardDevice != nullptr);
    }
    if (bTrackJoystick) {
        // Each controller found is handed to enumerateCallback through the static helper, with
        // this object as context.
        QEL_ASSERT(u"QelInput::QelInput", dxInput->enumGameControllers(enumerateCallbackHelper, this));
        if (numJoysticks == 0) qelLog(u"QelInput::QelInput", u"Did not find any joysticks.");
    }
    qelLog(u"QelInput::QelInput", u"Started.");
}

QelInput::~QelInput() {
    // Devices are unacquired before deletion, and they are only touched when the DirectInput
    // object exists.
    if (dxInput) {
        if (keyboardDevice) {
            keyboardDevice->unacquire();
            delete keyboardDevice;
            keyboardDevice = nullptr;
        }
        for (auto*& device : joystickDevice) {
            if (!device) continue;
            device->unacquire();
            delete device;
            device = nullptr;
        }
        delete dxInput;
        dxInput = nullptr;
    }
    touchList.releaseChildren();
}

void QelInput::readSettings() {
    MemoryIniFile* config = env->getConfig();
    // Without a config object every field keeps the value it already held.
    if (!config) return;
    // A missing flag is written back as true, so the file ends up listing it.
    if (!config->hasKey(section, u"bTrackKeyboard")) config->setBool(true, section, u"bTrackKeyboard");
    bTrackKeyboard = config->getBool(section, u"bTrackKeyboard");
    if (!config->hasKey(section, u"bTrackJoystick")) config->setBool(true, section, u"bTrackJoystick");
    bTrackJoystick = config->getBool(section, u"bTrackJoystick");
    // A number these cannot take (no number, nan, one out of range) gets the default, in the file
    // too: a dead zone is a part of the stick's travel, and a repeat time beyond the longest one
    // (or a "nan", which the timer never counts down) would turn key repeat off for good.
    SettingsReader numbers(config, section);
    joystickDeadZone = numbers.readDouble(u"joystickDeadZone", 0.2, 0.0, 1.0);
    repeatRate = numbers.readDouble(u"repeatRate", 0.1, 0.0, MAX_REPEAT_SECONDS);
    repeatDelay = numbers.readDouble(u"repeatDelay", 0.25, 0.0, MAX_REPEAT_SECONDS);
}

bool QelInput::enumerateCallbackHelper(const platform::JoystickInstance& instance, void* context) {
    return static_cast<QelInput*>(context)->enumerateCallback(instance);
}

// Returns true in every case, including a full table and a failed device; a rejected joystick is
// just left out and numJoysticks does not advance.
bool QelInput::enumerateCallback(const platform::JoystickInstance& instance) {
    qelLog(u"QelInput::enumerateCallback", u"Enumerating joystick: %hs (%hs)", instance.instanceName, instance.productName);
    if (numJoysticks >= INPUT_MAX_JOYSTICKS) {
        qelLog(u"QelInput::enumerateCallback", u"Too many joysticks.");
        return true;
    }
    platform::JoystickDevice* device = dxInput->createJoystick(instance);
    bool ok = device != nullptr;
    // Both axes are set to -1000..1000, the range getJoystickAnalogue divides by 1000 to get
    // -1..1.
    if (ok && !device->setAxisRange(platform::JOYAXIS_X, -1000, 1000)) {
        qelLog(u"QelInput::enumerateCallback", u"Error: Can't set range X.");
        ok = false;
    } else if (ok && !device->setAxisRange(platform::JOYAXIS_Y, -1000, 1000)) {
        qelLog(u"QelInput::enumerateCallback", u"Error: Can't set range Y.");
        ok = false;
    }
    if (!ok) {
        // A joystick that cannot be opened (unplugged meanwhile) is dropped like one without axes.
        qelLog(u"QelInput::enumerateCallback", u"Joystick initialization failed. Removing joystick...");
        delete device;
        return true;
    }
    qelLog(u"QelInput::enumerateCallback", u"Using '%hs' as joystick %d.", instance.productName, numJoysticks);
    joystickDevice[numJoysticks] = device;
    joystickNames[numJoysticks] = format(u"(%d) %hs", numJoysticks + 1, instance.productName);
    ++numJoysticks;
    return true;
}

void QelInput::onQELmodeChange(int oldMode, int newMode) {
    if (oldMode != 3 || newMode != 2) return;  // only from running (3) to paused (2)
    touchList.releaseChildren();
    std::memset(mouseButtons, 0, sizeof mouseButtons);
    std::memset(prevMouseButtons, 0, sizeof prevMouseButtons);
}

// Must run once per frame before the key, pointer and touch queries; it is what turns recorded
// events into this frame's state.
void QelInput::poll() {
    // Key-repeat timer, on engine time (F11 speeds it up and F10 slows it down while debugging).
    if (repeatTimer <= 0) repeatTimer = repeatRate;
    double step = env->getTimeStep();
    if (!env->isDebugLocked()) {
        if (down(keys, platform::DIK_F11))
            step *= 5.0;
        else if (down(keys, platform::DIK_F10))
            step /= 10.0;
    }
    repeatTimer -= step;

    // Mouse buttons: a click completed between two frames is seen down for one frame.
    std::memcpy(prevMouseButtons, mouseButtons, sizeof mouseButtons);
    // mouseButtonMsg holds 0 (up), 1 (held) or 2 (pressed and released within one frame); a 2
    // shows the button down now and is cleared so it reads up on the next poll.
    for (int b = 0; b < 4; ++b) {
        if (mouseButtonMsg[b] == 0) {
            mouseButtons[b] = 0;
        } else {
            mouseButtons[b] = 1;
            if (mouseButtonMsg[b] == 2) mouseButtonMsg[b] = 0;
        }
    }

    // The previous states are taken every frame, also without keyboard tracking: otherwise the
    // joystick codes would compare against stale states and a held button would read as new.
    std::memcpy(prevKeys, keys, sizeof keys);
    if (bTrackKeyboard && keyboardDevice) {
        uint8_t state[256];
        // If the state cannot be read, keys keep last frame's contents, which were just copied to
        // prevKeys, so nothing reads as newly pressed until the device is reacquired.
        if (keyboardDevice->getDeviceState(state)) {
            std::memcpy(keys, state, sizeof state);
            const bool shift = down(keys, platform::DIK_LSHIFT) || down(keys, platform::DIK_RSHIFT);
            const bool ctrl = down(keys, platform::DIK_LCONTROL) || down(keys, platform::DIK_RCONTROL);
            const bool alt = down(keys, platform::DIK_LMENU) || down(keys, platform::DIK_RMENU);
            if (ctrl && alt && shift)
                modifiers = MODIFIERS_CTRL_ALT_SHIFT;
            else if (ctrl && alt)
                modifiers = MODIFIERS_CTRL_ALT;
            else if (ctrl && shift)
                modifiers = MODIFIERS_CTRL_SHIFT;
            else if (alt && shift)
                modifiers = MODIFIERS_ALT_SHIFT;
            else if (ctrl)
                modifiers = MODIFIERS_CTRL;
            else if (alt)
                modifiers = MODIFIERS_ALT;
            else if (shift)
                modifiers = MODIFIERS_SHIFT;
            else
                modifiers = MODIFIERS_NONE;
        } else {
            keyboardDevice->acquire();
        }
    }

    // Touch points.
    for (BasicLink* l = touchList.firstChild; l; l = l->next) static_cast<TouchPoint*>(l)->pInput = this;
    touchList.update(0, 0);

    // Pointer.
    const Vector3 old = pointer;
    // In mouse mode the wheel total is carried in the pointer's z; in touch mode the pointer
    // follows the first contact, and with none it stays where it was.
    if (inputMode == INPUTMODE_MOUSE) {
        const Vector3 p = windowToLayout(Vector3(float(mouseX), float(mouseY), 0.0f));
        pointer = Vector3(p.x, p.y, float(mouseWheel));
    } else if (inputMode == INPUTMODE_TOUCH) {
        if (TouchPoint* touch = getTouch(0)) pointer = touch->layoutPos;
    }
    // The delta is taken before clamping, so it can include movement that the clamp then removes
    // from the pointer.
    pointerDelta = pointer - old;
    pointer.x = std::clamp(pointer.x, 0.0f, std::max(0.0f, env->getLayoutWidth()));
    pointer.y = std::clamp(pointer.y, 0.0f, std::max(0.0f, env->getLayoutHeight()));

    // Joysticks.
    if (!bTrackJoystick) return;
    for (int n = 0; n < numJoysticks; ++n) {
        platform::JoystickDevice* device = joystickDevice[n];
        if (!device) continue;
        prevJoyState[n] = joyState[n];
        device->poll();
        if (!device->getDeviceState(joyState[n])) {
            device->acquire();
            continue;
        }
        // Pad and stick are added and clamped to -1..1, then past half travel they set the
        // joystick's four direction codes in the keys array, which sit after the keyboard at
        // INPUT_JOYSTICK_BASE, INPUT_JOYSTICK_KEYS codes per joystick. Example: the pad giving y =
        // 1 sets k[0].
        const Vector3 v = getJoystickPad(n) + getJoystickAnalogue(n);
        const float x = clampUnit(v.x), y = clampUnit(v.y);
        uint8_t* k = keys + INPUT_JOYSTICK_BASE + INPUT_JOYSTICK_KEYS * n;
        k[0] = y > 0.5f ? 0x80 : 0;
        k[1] = y < -0.5f ? 0x80 : 0;
        k[2] = x < -0.5f ? 0x80 : 0;
        k[3] = x > 0.5f ? 0x80 : 0;
        // Button bytes are copied as they come, so down() reads them through their 0x80 bit like
        // keyboard codes.
        for (int b = 0; b < 32; ++b) k[INPUT_JOYSTICK_BUTTONS + b] = joyState[n].rgbButtons[b];
    }
}

// Returns the lowest code that went down this frame and arms the repeat timer with repeatDelay.
// With no new press it returns the last reported code while that key is still held and the timer
// has run out, otherwise 0. Example: repeatDelay 0.25 and steps of 0.1 leave 0.15, then 0.05, then
// -0.05 on the third poll, which returns a repeat.
int QelInput::pollKeyPress() {
    for (int code = 0; code < INPUT_KEY_COUNT; ++code) {
        if (!down(keys, code) || down(prevKeys, code)) continue;
        // A new press of code 0 ends the scan, and the call then only checks for a repeat.
        if (code == 0) break;
        lastKey = code;
        repeatTimer = repeatDelay;
        return code;
    }
    if (lastKey > 0 && lastKey < INPUT_KEY_COUNT && down(keys, lastKey) && repeatTimer <= 0) return lastKey;
    return 0;
}

bool QelInput::wasKeyPressed(int code) const {
    if (code < 0 || code >= INPUT_KEY_COUNT) return false;
    return down(keys, code) && !down(prevKeys, code);
}

void QelInput::setInputMode(int mode) { changeInputMode(mode, true); }

void QelInput::changeInputMode(int mode, bool bReapplyPointer) {
    if (mode == inputMode) return;
    qelLog(u"QelInput::setInputMode", u"Setting input mode to %d", mode);
    inputMode = mode;
    // While the debug lock is on, every mode change hides the system cursor.
    if (env->isDebugLocked()) env->showCursor(false);
    // Reapplying the pointer zeroes pointerDelta and, in mouse mode, moves the system cursor to
    // it.
    if (bReapplyPointer) setPointerPosition(pointer);
    qelLog(u"QelInput::setInputMode", u"Notifying %d objects.", Qel::objectList.countChildren());
    BasicLinkIterator::forEach(&Qel::objectList, 0, [](BasicLink* entry) {
        static_cast<ObjectListEntry*>(entry)->object->onInputModeChange();
    });
}

void QelInput::setPointerPosition(float x, float y, float z) {
    pointer = Vector3(x, y, z);
    pointerDelta = Vector3();
    // Only mouse mode moves the system cursor; in touch mode the pointer is just stored.
    if (inputMode != INPUTMODE_MOUSE) return;
    const Vector3 w = layoutToWindow(pointer);
    env->setCursorPos(int(w.x), int(w.y));
}

void QelInput::centerPointer() {
    // Halves are taken in integers, so a width of 1025 centers at 512. If the mode is already
    // touch, setInputMode does nothing, so only the pointer changes.
    pointer = Vector3(float(int(env->getLayoutWidth()) / 2), float(int(env->getLayoutHeight()) / 2), 0.0f);
    setInputMode(INPUTMODE_TOUCH);
}

Vector3 QelInput::windowToLayout(const Vector3& raw) {
    float left, top, right, bottom;
    env->getViewport(left, top, right, bottom);
    return Vector3(remapClamped(0.0f, env->getLayoutWidth(), left, right, raw.x),
                   remapClamped(0.0f, env->getLayoutHeight(), bottom, top, raw.y), raw.z);
}

Vector3 QelInput::layoutToWindow(const Vector3& layout) {
    float left, top, right, bottom;
    env->getViewport(left, top, right, bottom);
    const float w = env->getLayoutWidth(), h = env->getLayoutHeight();
    // A layout width or height of zero maps to the viewport's left or bottom edge instead of
    // dividing by zero.
    const float tx = w != 0.0f ? layout.x / w : 0.0f;
    const float ty = h != 0.0f ? layout.y / h : 0.0f;
    // Layout 0 lands on left and bottom, and the full layout size lands on right and top. Example:
    // width 800 and a viewport from 0 to 1600 put layout x 200 at window x 400.
    return Vector3(left + tx * (right - left), bottom + ty * (top - bottom), layout.z);
}

void QelInput::createTouchAtPointer() {
    auto* touch = new TouchPoint(this);
    touch->raw = touch->startRaw = touch->prevRaw = layoutToWindow(pointer);
    touch->moveTime = touch->prevMoveTime = env->getTime();
    // Press and release frames are both the next frame, and tag -1 keeps findTouchByTag from ever
    // returning this contact.
    touch->pressFrame = touch->releaseFrame = env->getFrameCount() + 1;
    touch->tag = -1;
    touchList.addChild(touch);
}

// Counts from 0 in list order; a negative n or one past the end gives null.
TouchPoint* QelInput::getTouch(int n) {
    if (n < 0) return nullptr;
    for (BasicLink* l = touchList.firstChild; l; l = l->next)
        if (n-- == 0) return static_cast<TouchPoint*>(l);
    return nullptr;
}

TouchPoint* QelInput::findTouchByTag(int tag) {
    // Tag -1 marks a released contact and is never matched. Mouse contacts are skipped so a finger
    // with id 0 cannot take the mouse's tag-0 contact.
    if (tag == -1) return nullptr;
    for (BasicLink* l = touchList.firstChild; l; l = l->next) {
        auto* touch = static_cast<TouchPoint*>(l);
        if (touch->tag == tag && !touch->bMouse) return touch;
    }
    return nullptr;
}

bool QelInput::isTouchPressed(int n) {
    TouchPoint* touch = getTouch(n);
    return touch && touch->bPressed;
}

bool QelInput::isAnyTouchPressed() {
    for (BasicLink* l = touchList.firstChild; l; l = l->next)
        if (static_cast<TouchPoint*>(l)->bPressed) return true;
    return false;
}

QelBase* QelInput::getTouchHandler() {
    TouchPoint* touch = getTouch(0);
    return touch ? touch->pHandler : nullptr;
}

void QelInput::setTouchHandler(QelBase* handler) {
    if (TouchPoint* touch = getTouch(0)) touch->pHandler = handler;
}

Vector3 QelInput::getJoystickAnalogue(int n) const {
    if (n < 0 || n >= numJoysticks) return Vector3();
    auto axis = [this](double a) {
        // Movement inside the dead zone reads 0 and the rest is stretched to cover 0..1. Example:
        // zone 0.2 and lX 600 give (0.6 - 0.2) / 0.8 = 0.5.
        const double dz = joystickDeadZone > 0.0 ? joystickDeadZone : 0.0;  // a negative setting means none
        if (std::fabs(a) <= dz) return 0.0f;
        // A zone of 1 or more would divide by zero or less, so the axis reads 0.
        if (dz >= 1.0) return 0.0f;
        const double v = (a < 0 ? -1.0 : 1.0) * (std::fabs(a) - dz) / (1.0 - dz);
        return clampUnit(float(v));
    };
    // Y is divided by -1000, so a negative raw value reads as positive.
    return Vector3(axis(joyState[n].lX / 1000.0), axis(joyState[n].lY / -1000.0), 0.0f);
}

Vector3 QelInput::getJoystickPad(int n) const {
    if (n < 0 || n >= numJoysticks) return Vector3();
    Vector3 v;
    // Each hat value adds to every direction whose range contains it, and the ranges overlap so a
    // value can set both axes. Example: 4500 falls in 0..5999 and 3001..14999, giving (1, 1). A
    // value above 41999, such as all bits set, adds nothing.
    for (uint32_t p : joyState[n].rgdwPOV) {
        if (p <= 5999 || (p >= 30001 && p <= 41999)) v.y += 1;
        if (p >= 12001 && p <= 23999) v.y -= 1;
        if (p >= 21001 && p <= 32999) v.x -= 1;
        if (p >= 3001 && p <= 14999) v.x += 1;
    }
    return Vector3(clampUnit(v.x), clampUnit(v.y), 0.0f);
}

void QelInput::onMouseMove(int x, int y) {
    mouseX = x;
    mouseY = y;
}

void QelInput::onMouseButtonDown(int button) {
    if (button < 0 || button > 3) return;
    mouseButtonMsg[button] = 1;
    mouseButtonFrame[button] = env->getFrameCount();
}

void QelInput::onMouseButtonUp(int button) {
    if (button < 0 || button > 3) return;
    // A release in the same frame as its press leaves 2, so poll still shows the click for one
    // frame; a later release leaves 0.
    mouseButtonMsg[button] = mouseButtonFrame[button] == env->getFrameCount() ? 2 : 0;
}

void QelInput::onMouseWheel(int delta) { mouseWheel += delta; }

TouchPoint* QelInput::appendTouch(int tag, int x, int y, bool fromMouse) {
    auto* touch = new TouchPoint(this);
    touch->moveTime = touch->prevMoveTime = env->getTime();
    // releaseFrame is not set here, so the contact stays pressed until releaseTouch gives it one.
    touch->pressFrame = env->getFrameCount() + 1;
    touch->tag = tag;
    touch->bMouse = fromMouse;
    touch->raw = touch->prevRaw = touch->startRaw = Vector3(float(x), float(y), 0.0f);
    touchList.addChild(touch);
    return touch;
}

void QelInput::moveTouch(TouchPoint* touch, int x, int y) {
    const int next = env->getFrameCount() + 1;
    // prevRaw and prevMoveTime are saved only on the first move reported for a frame, so several
    // moves in one frame keep the frame's starting position as the previous one.
    if (touch->moveFrame != next) {
        touch->prevRaw = touch->raw;
        touch->prevMoveTime = touch->moveTime;
        touch->moveFrame = next;
    }
    touch->moveTime = env->getTime();
    touch->raw = Vector3(float(x), float(y), touch->raw.z);
}

void QelInput::releaseTouch(TouchPoint* touch, int x, int y) {
    touch->prevMoveTime = touch->moveTime;
    touch->moveTime = env->getTime();
    touch->releaseFrame = env->getFrameCount() + 1;
    touch->raw = Vector3(float(x), float(y), touch->raw.z);
    // Clearing the tag detaches the contact from window ids, but it stays in the list.
    touch->tag = -1;
}

// The mouse's own contact while its button is down (never a finger's).
static TouchPoint* findMouseTouch(QelBase& touchList) {
    for (BasicLink* l = touchList.firstChild; l; l = l->next) {
        auto* touch = static_cast<TouchPoint*>(l);
        // A released mouse contact has tag -1 and is no longer found.
        if (touch->bMouse && touch->tag == 0) return touch;
    }
    return nullptr;
}

void QelInput::takeMouseAt(int x, int y) {
    onMouseMove(x, y);
    if (inputMode == INPUTMODE_MOUSE) return;
    // The mouse itself asks for mouse mode: the pointer is where the mouse is, and the system
    // cursor, which the player has just moved there, is left under the player's hand. Moving it
    // to the pointer kept from touch mode (a menu's parking place) would throw it across the
    // screen, and the press that made the change would land there.
    placePointerAtMouse();
    changeInputMode(INPUTMODE_MOUSE, false);
}

// Sets the pointer from the stored mouse position without moving the system cursor, and zeroes the
// delta so the jump does not read as movement.
void QelInput::placePointerAtMouse() {
    const Vector3 p = windowToLayout(Vector3(float(mouseX), float(mouseY), 0.0f));
    pointer = Vector3(p.x, p.y, float(mouseWheel));
    pointerDelta = Vector3();
}

bool QelInput::takeSystemMouse() {
    // No message tells of a mouse that rests while the engine is built or the window is placed
    // under it; until it moves, the pointer would stay hidden (touch mode) or at a place of the
    // window as it was, with the system cursor hidden.
    int x = 0, y = 0;
    // Fails, leaving the mode unchanged, when the environment reports no mouse inside the window.
    if (!env->getMouseInWindow(x, y)) return false;
    onMouseMove(x, y);
    placePointerAtMouse();
    changeInputMode(INPUTMODE_MOUSE, false);
    return true;
}

void QelInput::onWindowMouseDown(int x, int y, int button) {
    // The mode switch runs first, so the press below is checked against mouse mode.
    takeMouseAt(x, y);
    onMouseButtonDown(button);
    // Only the left button in mouse mode starts a contact, and it replaces every contact in the
    // list.
    if (inputMode != INPUTMODE_MOUSE || button != 0) return;
    touchList.releaseChildren();
    appendTouch(0, x, y, true);
}

void QelInput::onWindowMouseUp(int x, int y, int button) {
    // A release only records the position; unlike a press or a move, it never switches to mouse
    // mode.
    onMouseMove(x, y);
    onMouseButtonUp(button);
    if (inputMode != INPUTMODE_MOUSE) return;
    if (TouchPoint* touch = findMouseTouch(touchList)) releaseTouch(touch, x, y);
}

void QelInput::onWindowMouseMove(int x, int y) {
    takeMouseAt(x, y);
    if (inputMode != INPUTMODE_MOUSE) return;
    if (TouchPoint* touch = findMouseTouch(touchList)) moveTouch(touch, x, y);
}

void QelInput::onWindowTouchDown(int id, int x, int y) {
    // A new press under an id that is still tracked ends the old contact on the next frame before
    // the new one is added.
    if (TouchPoint* old = findTouchByTag(id)) {
        old->releaseFrame = env->getFrameCount() + 1;
        old->tag = -1;
    }
    // A finger always switches to touch mode, reapplying the pointer.
    setInputMode(INPUTMODE_TOUCH);
    appendTouch(id, x, y, false);
}

void QelInput::onWindowTouchMove(int id, int x, int y) {
    if (TouchPoint* touch = findTouchByTag(id)) moveTouch(touch, x, y);
}

void QelInput::onWindowTouchUp(int id, int x, int y) {
    if (TouchPoint* touch = findTouchByTag(id)) releaseTouch(touch, x, y);
}
