// CPU time of the frame of an online page that takes in the largest reply the HTTP layer hands
// over (HttpRequest::maxReplyLength, 1 MiB), shown line by line: the network test and the score
// upload (the crash report shows its reply as the score upload does). Bound: one frame at 60 Hz
// (16.7 ms), whatever the reply's shape: one-character lines, long lines of words, one line of
// words, one line without a blank, and for the network test a signed reply whose message is one
// line of words.
//
// The reply comes from the fake maker service on loopback; only the frame that handles it is
// timed. Run by tools/bench.sh.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "BenchBound.h"
#include "MenuBenchEngine.h"
#include "ui/AppText.h"
#include "ui/MenuItemButton.h"
#include "ui/MessageViewer.h"
#include "engine/HttpRequest.h"
#include "engine/Utilities.h"
#include "menus/ContextHighScoreUpload.h"
#include "menus/ContextNetworkWizard1.h"
#include "support/FakeMakerService.h"

namespace {

enum Shape { ONE_CHARACTER_LINES, LONG_LINES, ONE_LINE_OF_WORDS, ONE_WORD, SIGNED_MESSAGE };

// A text of exactly `size` bytes: `start`, then pieces of the shape.
std::string filled(size_t size, std::string start, Shape shape) {
    std::string text = std::move(start);
    const std::string piece = shape == ONE_CHARACTER_LINES ? "a\n"
                              : shape == LONG_LINES        ? std::string(23, 'w').append(" ").append(std::string(170, 'x')).append("\r\n")
                              : shape == ONE_WORD          ? "a"
                                                           : "word ";
    while (text.size() < size) text += piece;
    text.resize(size);
    return text;
}

// The screens' engine, with the fake service answering with a reply of the largest length.
struct Engine : MenuBenchEngine {
    explicit Engine(Shape shape) : MenuBenchEngine("vesk-bench") {
        const size_t size = size_t(HttpRequest::maxReplyLength);
        if (shape == SIGNED_MESSAGE) {
            service.setNetTestPayload(filled(size - ContextNetworkWizard1::envelopeHeaderSize, "message=", shape));
        } else {
            // Its first four bytes are printable, so that the network test shows it as text.
            service.setPlainText(filled(size, "List:\n", shape));
            service.setFaultForAll(FakeMakerService::Fault::PlainText);
        }
        setenv("VESK_MAKER_HOST", service.host().c_str(), 1);
    }

    FakeMakerService service;
};

template <class Page>
void takeLargestReply(benchmark::State& state, Shape shape) {
    Engine e(shape);
    for (auto _ : state) {
        state.PauseTiming();
        auto* page = new Page();
        e.stack->pushContext(page);
        e.stack->tick(0, 0);
        page->nextButton->bClicked = true;
        e.stack->tick(0, 0);
        while (page->request->getState() == HttpRequest::STATE_RUNNING) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        e.stack->tick(0, 0);
        state.PauseTiming();
        if (page->nextButton->bDisabled || page->viewer->lines.empty() || page->viewer->lines.back() != AppText::text(u"DONEDOT"))
            state.SkipWithError("the reply was not handled");
        page->bDone = true;
        e.stack->tick(0, 0);
        state.ResumeTiming();
    }
    setBound(state, 16.7);
}

const struct {
    const char* name;
    Shape shape;
} shapes[] = {
    {"one_character_lines", ONE_CHARACTER_LINES}, {"long_lines", LONG_LINES},         {"one_line_of_words", ONE_LINE_OF_WORDS},
    {"one_word", ONE_WORD},                       {"signed_message", SIGNED_MESSAGE},
};

}  // namespace

int main(int argc, char** argv) {
    for (const auto& s : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_NetTestLargestReply/") + s.name).c_str(), takeLargestReply<ContextNetworkWizard1>, s.shape)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        // The score upload has no signed reply.
        if (s.shape == SIGNED_MESSAGE) continue;
        benchmark::RegisterBenchmark((std::string("BM_ScoreUploadLargestReply/") + s.name).c_str(), takeLargestReply<ContextHighScoreUpload>,
                                     s.shape)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return runMenuBenchmarks(argc, argv);
}
