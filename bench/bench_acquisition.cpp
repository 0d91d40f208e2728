// Cost of acquiring a building of many closed, raised polylines: selecting all of model space,
// reading each selected entity through the host interface and turning the lists into edges.
// Time per entity should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include "cad/embedded_cad.h"
#include "core/building_model.h"
#include "host/acquisition.h"

namespace {

using namespace velsorn;

void BM_AcquireAll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto app = std::make_shared<cad::CadApplication>(nullptr);
    app->NewDrawing();
    auto doc = app->ActiveDocument();
    auto ms = doc->ModelSpace();
    for (int i = 0; i < count; ++i) {
        const double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
        auto pl = ms->AddLightWeightPolyline({x, y, x + 5, y, x + 5, y + 5, x, y + 5});
        pl->SetClosed(true);
        pl->SetThickness(5);
    }
    for (auto _ : state) {
        auto set = doc->SelectionSets()->Add("BENCH");
        set->Select(host::SelectMode::All, {}, {}, {});
        EntityLists lists;
        host::ReadSelectedEntities(*set, lists);
        std::vector<TLineEnt> chain;
        BuildBuildingModel(lists, chain);
        benchmark::DoNotOptimize(chain.data());
        set->Delete();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AcquireAll)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
