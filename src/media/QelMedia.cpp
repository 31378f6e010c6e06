/*
 * Gives the engine its media services as a table of function pointers. startMedia builds the
 * pointer dispatcher, input environment, input, graphics, audio and a default font; startLanguage
 * builds the language; stopMedia frees them one numbered step at a time. The save, mode-change and
 * key-down hooks forward to whichever services exist. Each hook checks its service pointer first,
 * so a call before start or after stop finds nothing to forward to (the key hook then answers
 * false).
 */
#include "media/QelMedia.h"

#include "engine/MemoryIniFile.h"
#include "language/Language.h"
#include "media/EngineInputEnvironment.h"
#include "media/FontGDI.h"
#include "media/PointerDispatcher.h"
#include "media/QelAudio.h"
#include "media/QelGraphics.h"
#include "media/QelInput.h"

namespace {

// Placed in the after-network slot of the table, so the language is built after everything
// startMedia makes.
void startLanguage(Qel& e) { e.pLanguage = new Language(); }

void saveMediaSettings(Qel& e) {
    if (e.pQelGraphics) e.pQelGraphics->saveSettings();
    // The output rate the application chose takes effect at the next start: it has to be in the
    // file before the file is written (the audio service writes it back only once it is deleted,
    // after the last save).
    if (e.pConfig && e.pQelAudio) e.pConfig->setInt(e.pQelAudio->frequency, QelAudio::classRecord.name, u"frequency");
}

// Audio, then graphics, then input.
void changeMediaMode(Qel& e, int oldMode, int newMode) {
    // A service that was never built or is already freed is skipped.
    if (e.pQelAudio) e.pQelAudio->onQELmodeChange(oldMode, newMode);
    if (e.pQelGraphics) e.pQelGraphics->onQELmodeChange(oldMode, newMode);
    if (e.pQelInput) e.pQelInput->onQELmodeChange(oldMode, newMode);
}

// With no input service every key reads as up.
bool mediaKeyDown(Qel& e, int keyCode) { return e.pQelInput && e.pQelInput->isKeyDown(keyCode); }

// Handed to Language as its key-name lookup. It reads the global engine on each call, so it
// answers null until the input service exists and again after step 7 frees it.
Language::KeyNameTable* inputKeyNames() { return qel && qel->pQelInput ? &qel->pQelInput->keyNames : nullptr; }

}  // namespace

// Delegates with the table of this file's hooks.
QelMedia::QelMedia(void* hAppInstance, SDL_Window* hWindowHandle) : QelMedia(hAppInstance, hWindowHandle, mediaServices()) {}

QelMedia::QelMedia(void* hAppInstance, SDL_Window* hWindowHandle, const Services& services)
    : Qel(hAppInstance, hWindowHandle, services) {}

Qel::Services QelMedia::mediaServices() {
    Services s;
    s.startBeforeNetwork = &startMedia;
    s.startAfterNetwork = &startLanguage;
    s.stop = &stopMedia;
    s.saveSettings = &saveMediaSettings;
    s.changeMode = &changeMediaMode;
    s.keyDown = &mediaKeyDown;
    s.languageCount = LANGUAGE_COUNT;
    return s;
}

// Input gets the environment made just before it. The pointer is centred only once graphics has
// been constructed.
void QelMedia::startMedia(Qel& e) {
    // Set before the input service exists; until it is built the lookup answers null.
    Language::inputKeyNames = &inputKeyNames;
    e.pPointerDispatcher = new PointerDispatcher();
    e.pInputEnvironment = new EngineInputEnvironment();
    e.pQelInput = new QelInput(e.pInputEnvironment);
    e.pQelGraphics = new QelGraphics(e.hWindowHandle, e.pConfig);
    e.pQelInput->centerPointer();
    e.pQelAudio = new QelAudio(e.pConfig);
    e.pFontGDI = new FontGDI(12, Vector3(1.0f, 1.0f, 1.0f), u"Arial");
}

// Only steps 1 and 4 to 8 free anything; any other step number does nothing. Each freed pointer is
// nulled, so the hooks above see the service gone. Step 7 deletes input before the environment it
// was given.
void QelMedia::stopMedia(Qel& e, int step) {
    switch (step) {
        case 1:
            delete e.pLanguage;
            e.pLanguage = nullptr;
            break;
        case 4:
            delete e.pFontGDI;
            e.pFontGDI = nullptr;
            break;
        case 5:
            delete e.pQelAudio;
            e.pQelAudio = nullptr;
            break;
        case 6:
            delete e.pQelGraphics;
            e.pQelGraphics = nullptr;
            break;
        case 7:
            delete e.pQelInput;
            e.pQelInput = nullptr;
            delete e.pInputEnvironment;
            e.pInputEnvironment = nullptr;
            break;
        case 8:
            delete e.pPointerDispatcher;
            e.pPointerDispatcher = nullptr;
            break;
        default:
            break;
    }
}
