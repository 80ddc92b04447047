// Parameter blocks with one entry per row in 12 tables, as the molding
// object keeps its rows: reading every table entry of every row by ID (the
// per-row read of a build) against a read of the same number of floats from
// a plain array; growing every table by one row; saving and loading the
// block; growing inside an undo hold. Compare items_per_second across N in the same run: a read must not
// get slower with more rows, an append must not cost more than the tables
// it touches.
#include <benchmark/benchmark.h>

#include <vector>

#include "chunkstream.h"
#include "hold.h"
#include "iparamb2.h"

namespace {

class BenchClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const MCHAR* ClassName() override { return L"PBBench"; }
    const MCHAR* NonLocalizedClassName() override { return L"PBBench"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x4242, 0x4242); }
    const MCHAR* Category() override { return L""; }
};

#define BENCH_TAB(n) 10000 + n, _T("T" #n), TYPE_WORLD_TAB, 0, P_ANIMATABLE | P_RESET_DEFAULT, 0, \
                     p_default, 1.0f, p_range, -1e30f, 1e30f, p_end,
#define BENCH_PROXY(n) n, _T(""), TYPE_WORLD, P_TRANSIENT, 0, p_default, 1.0f, p_end,

constexpr int kTables = 12;
const ParamID kIDs[kTables] = {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011};

ParamBlockDesc2& Desc() {
    static BenchClassDesc cd;
    static ParamBlockDesc2 d(0, _T("bench"), 0, &cd, P_VERSION, 1,
                             BENCH_TAB(0) BENCH_PROXY(0) BENCH_TAB(1) BENCH_PROXY(1) BENCH_TAB(2) BENCH_PROXY(2)
                             BENCH_TAB(3) BENCH_PROXY(3) BENCH_TAB(4) BENCH_PROXY(4) BENCH_TAB(5) BENCH_PROXY(5)
                             BENCH_TAB(6) BENCH_PROXY(6) BENCH_TAB(7) BENCH_PROXY(7) BENCH_TAB(8) BENCH_PROXY(8)
                             BENCH_TAB(9) BENCH_PROXY(9) BENCH_TAB(10) BENCH_PROXY(10) BENCH_TAB(11) BENCH_PROXY(11)
                             p_end);
    return d;
}

IParamBlock2* BlockWithRows(int n) {
    IParamBlock2* pb = CreateParameterBlock2(&Desc(), nullptr);
    for (ParamID id : kIDs) {
        pb->SetCount(id, n);
        for (int r = 0; r < n; ++r) pb->SetValue(id, 0, (float)r, r);
    }
    return pb;
}

void BM_ReadRowEntries(benchmark::State& st) {
    const int n = (int)st.range(0);
    IParamBlock2* pb = BlockWithRows(n);
    for (auto _ : st) {
        float sum = 0;
        for (int r = 0; r < n; ++r)
            for (ParamID id : kIDs) sum += pb->GetFloat(id, 0, r);
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * n * kTables);
    pb->DeleteMe();
}
BENCHMARK(BM_ReadRowEntries)->Arg(10)->Arg(100)->Arg(1000);

void BM_ReadPlainArray(benchmark::State& st) {
    const int n = (int)st.range(0);
    std::vector<float> v((size_t)n * kTables, 1.0f);
    for (auto _ : st) {
        float sum = 0;
        for (float f : v) sum += f;
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * n * kTables);
}
BENCHMARK(BM_ReadPlainArray)->Arg(1000);

void BM_AppendRow(benchmark::State& st) {
    const int n = (int)st.range(0);
    IParamBlock2* pb = BlockWithRows(n);
    for (auto _ : st) {
        for (ParamID id : kIDs) pb->SetCount(id, n + 1);
        st.PauseTiming();
        for (ParamID id : kIDs) pb->SetCount(id, n);
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * kTables);
    pb->DeleteMe();
}
BENCHMARK(BM_AppendRow)->Arg(10)->Arg(100)->Arg(1000);

// The same growth inside an undo hold: what is recorded must not grow with
// the rows already there.
void BM_AppendRowHolding(benchmark::State& st) {
    const int n = (int)st.range(0);
    IParamBlock2* pb = BlockWithRows(n);
    theHold.Reset();
    for (auto _ : st) {
        theHold.Begin();
        for (ParamID id : kIDs) pb->SetCount(id, n + 1);
        st.PauseTiming();
        theHold.Cancel();  // undoes the growth
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * kTables);
    theHold.Reset();
    pb->DeleteMe();
}
BENCHMARK(BM_AppendRowHolding)->Arg(10)->Arg(100)->Arg(1000);

void BM_SaveLoad(benchmark::State& st) {
    const int n = (int)st.range(0);
    IParamBlock2* pb = BlockWithRows(n);
    IParamBlock2* back = CreateParameterBlock2(&Desc(), nullptr);
    for (auto _ : st) {
        ChunkWriter w;
        w.BeginChunk(1);
        pb->Save(&w);
        w.EndChunk();
        ChunkReader r(w.Bytes());
        r.OpenChunk();
        back->Load(&r);
        r.CloseChunk();
        benchmark::DoNotOptimize(back->Count(kIDs[0]));
    }
    st.SetItemsProcessed(st.iterations() * n * kTables);
    back->DeleteMe();
    pb->DeleteMe();
}
BENCHMARK(BM_SaveLoad)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
