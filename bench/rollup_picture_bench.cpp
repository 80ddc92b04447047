// The picture of the command panel's rollups (host/app/rollup_picture.h),
// drawn from the open rollouts of a molding object as morlex --rollups does.
// - BM_RollupPictureDraw/N: the picture of an object with N rows (the source
//   list holds N items, a few of them in view).
// - BM_RollupPicturePng/N: the same picture encoded as PNG.
// - BM_RollupPictureCopy/N: a plain copy of the picture's bytes, the
//   yardstick: the ratios Draw/Copy and Png/Copy are the figures to read;
//   Draw should stay near flat from 10 to 5,000 rows (only the rows in view
//   are drawn).
// peak_rss_mb is the process's peak resident size after the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host_records.h"
#include "open_molding_scene.h"
#include "peak_memory.h"
#include "rollup_picture.h"

namespace {

// A molding object of `rows` one-face sources, open in the modify panel.
struct PictureScene {
    qnhost::Session session;
    QuarnelMoldingObject* obj = nullptr;

    explicit PictureScene(int rows) {
        obj = NewMoldingObject(session);
        AppendRows(obj, MakeNodes(session, rows, L"S", MakeTriangleNode));
        OpenInModifyPanel(session, obj);
        qnhost::ClearUIRecords();
    }
};

qnhost::RollupPicture Draw() {
    qnhost::RollupPicture pic;
    std::string error;
    if (!qnhost::DrawRollupPicture(pic, &error)) throw std::runtime_error(error);
    return pic;
}

void Finish(benchmark::State& state, const qnhost::RollupPicture& pic) {
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pic.image.Bytes().size());
    state.counters["pixels"] = (double)pic.image.Width() * pic.image.Height();
    state.counters["peak_rss_mb"] = (double)PeakRss() / (1024.0 * 1024.0);
}

void BM_RollupPictureDraw(benchmark::State& state) {
    PictureScene scene((int)state.range(0));
    qnhost::RollupPicture pic = Draw();  // the font loaded once, outside the timing
    for (auto _ : state) {
        pic = Draw();
        benchmark::DoNotOptimize(pic.image.Bytes().data());
    }
    Finish(state, pic);
}

void BM_RollupPicturePng(benchmark::State& state) {
    PictureScene scene((int)state.range(0));
    const qnhost::RollupPicture pic = Draw();
    for (auto _ : state) {
        std::vector<std::uint8_t> png = qnhost::EncodePng(pic.image);
        benchmark::DoNotOptimize(png.data());
    }
    Finish(state, pic);
}

void BM_RollupPictureCopy(benchmark::State& state) {
    PictureScene scene((int)state.range(0));
    const qnhost::RollupPicture pic = Draw();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy = pic.image.Bytes();
        benchmark::DoNotOptimize(copy.data());
    }
    Finish(state, pic);
}

}  // namespace

BENCHMARK(BM_RollupPictureDraw)->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollupPicturePng)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollupPictureCopy)->Arg(10)->Unit(benchmark::kMillisecond);
