#pragma once
// The hidden-draw planner. Before the queued draws are drawn, those wholly hidden behind opaque
// draws that come after them, screen tile by screen tile of TILE x TILE pixels, are left out, and
// quads partly hidden are cut to their tiles that show; so are quads whose texture shows nothing
// over some of their tiles, where its transparent texels leave the picture as it is. A blended
// draw's tiles that show only opaque texels (which blending and the alpha test would leave as they
// are) may go as a draw of their own without blending or alpha test. The picture stays exactly as
// when every draw is drawn as it came.
//
// It works in three passes over the queue: each draw's footprint (its tiles, and its quads when
// all of them are flat, GlFlatQuad); the cover map (for each tile, the last draw that surely
// replaces all of its pixels); then each draw's plan: the kind of each of its tiles (left out,
// drawn, drawn without blending) and the cut along them.

#include <array>
#include <utility>
#include <vector>

#include "platform/GlDrawList.h"
#include "platform/GlFlatQuad.h"
#include "platform/GlTileGrid.h"
#include "platform/GlTileTable.h"

class GlHiddenDraws {
public:
    // The side of the screen tiles, in pixels: what is hidden is found, and quads are cut, tile by
    // tile (a cut quad's rectangles have their edges on tiles' edges). Smaller tiles follow
    // sprites' outlines more closely; each costs its look-ups and, cut, its rectangles' edges.
    static constexpr int TILE = 8;
    // What a plan did: draws left out, draws cut to their tiles, and draws whose opaque tiles went
    // as a draw of their own.
    struct Counts {
        int drawsHidden = 0, quadsCut = 0, drawsParted = 0;
    };

    // Plans the queued draws of a back buffer width x height pixels. Given the areas of a frame
    // drawn in part (along tile edges), what lies outside them counts as hidden, and the draws it
    // cuts are cut within the areas (GlDraw::withinAreas). 'partOpaqueTiles' off keeps the opaque
    // tiles of a blended draw in it.
    Counts plan(GlDrawList& queue, int width, int height, const std::vector<GlRect>* areas, bool partOpaqueTiles);

private:
    // A draw's footprint: the tiles it may touch, and every quad of it when all are flat.
    struct Footprint {
        int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
        std::vector<GlFlatQuad> quads;
    };
    // A quad of a textured draw, with what answers for the texels under its tiles.
    struct TexturedQuad {
        const GlDraw& d;
        const GlVertex* v;  // the draw's vertices
        const GlFlatQuad& q;
        const GlTexture& t;
        const GlTileTable& table;
    };
    // What is known of the draw being planned.
    struct Candidate {
        size_t index;
        GlTexture* texture;
        bool zeroHides;  // its texture's transparent texels leave the picture as it is
        bool mayCut;     // its quads may be cut into others: no colours to interpolate, no culling
        bool mayPart;    // its tiles showing only opaque texels may go as a draw of their own
        bool changed = false;  // some of its tiles are left out
        int opaqueTiles = 0;   // its tiles drawn without blending, when it is parted
    };
    // What a cut costs: the pixels of its rectangles and those shaded twice along each one's
    // diagonal (the rasteriser shades blocks of pixels); against the quads as they are.
    struct Costs {
        double cut = 0.0, whole = 0.0;
    };
    // A tile of a frame drawn in part outside its areas, in the cover map: as good as covered by a
    // draw after all.
    static constexpr int OUTSIDE_AREAS = INT32_MAX;
    // A draw's part of its own pays for its draw and its rectangles' edges when it is this many
    // tiles or more (blending costs the software rasteriser a few nanoseconds a pixel, a draw some
    // microseconds).
    static constexpr int MIN_OPAQUE_PART_TILES = 24;
    // Opaque texels in patches make many small rectangles, each with its cost in the rasteriser's
    // setup: a draw is not parted when its cut has more than this many rectangles, plus one for
    // every eight tiles that go without blending.
    static constexpr size_t MOST_PARTED_RECTANGLES = 8;
    // The kind of each screen tile of each quad of a draw.
    enum : char { LEFT_OUT, DRAWN, DRAWN_OPAQUE };

    void findFootprint(const GlDraw& d, Footprint& f);
    void startCoverMap();
    void coverTiles();
    void coverByQuad(int i, const GlDraw& d, GlFlatQuad& q, bool replaces, size_t& tablesMade);
    void markCovered(int i, const TexturedQuad* tq, int c0, int r0, int c1, int r1);
    bool findInsideTiles(const GlDraw& d, const GlFlatQuad& q, int c0, int r0, int c1, int r1);
    int texelsUnder(const TexturedQuad& tq, const GlTileTable::Row& counts, int c, int r, float x0, float y0, float x1, float y1,
                    uint8_t flag, bool all) const;
    bool shows(int c, int r, size_t i) const { return cover[size_t(r) * size_t(grid.columns()) + size_t(c)] <= int(i); }

    void planDraw(size_t i);
    Candidate candidate(size_t i, const GlDraw& d, const Footprint& f) const;
    void leaveOut(GlDraw& d);
    bool anyTileShows(const Footprint& f, size_t i) const;
    bool anyTileKept() const;
    void findTileKinds(const GlDraw& d, const Footprint& f, Candidate& c);
    void findQuadTileKinds(const TexturedQuad* tq, const GlFlatQuad& q, int c0, int r0, int c1, int r1, char* kind, Candidate& c);
    Costs cutAlongTiles(const GlDraw& d, const Footprint& f, bool parted);
    void cutQuad(const GlVertex* v, const GlFlatQuad& q, int c0, int r0, const GlTileGrid::Band& band, std::vector<GlVertex>& out,
                 Costs& costs) const;
    void useCut(size_t i, GlDraw& d, bool parted);
    void insertOpaqueParts();

    // The plan under way.
    GlDrawList* queue = nullptr;
    const std::vector<GlRect>* areas = nullptr;
    bool bPartOpaqueTiles = true;
    Counts counts;
    GlTileGrid grid;
    int width = 0, height = 0;

    // Working memory, kept from frame to frame so that planning allocates nothing once it has grown
    // to the frames drawn.
    std::vector<Footprint> prints;  // each queued draw's
    std::vector<int> cover;         // per screen tile, the last draw that covers it (-1: none)
    std::vector<float> sx, sy, w;   // a draw's vertices on the screen
    GlTileTable table;              // a quad's, when the cover map made none for it
    std::vector<GlTileTable> tables;         // those the cover map made, kept for the kinds of tiles
    std::vector<char> colInside, rowInside;  // the screen tiles' columns and rows a quad covers
    // The kinds of the tiles of every quad of a draw in a row, each quad's from kindStart on.
    std::vector<char> tileKinds;
    std::vector<size_t> kindStart;
    std::vector<GlVertex> cut, cutOpaque;  // a draw's cut: its drawn tiles, its opaque ones when parted
    std::vector<std::pair<size_t, GlDraw>> opaqueParts;  // each after the draw at its index
    std::vector<GlDraw> withParts;
};
