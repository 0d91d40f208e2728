// Hourly shadow diagram run over the host interface. The moments are traced side by side on the
// CPUs the process may use and drawn in their order on the calling thread.
#include "sun/hourly_diagram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "core/app_title.h"
#include "core/tolerances.h"
#include "core/usable_cpus.h"
#include "host/output.h"
#include "sun/shadow.h"

namespace velsorn {

// Walks the moments from the start hour to the end hour and turns each moment's shadow into
// closed, labelled polylines in model space. With the sun up, shadow segments are built into the
// shared workspace and traced; the callback then reads the current chain from ws.ChainLines and
// draws it. CheckHourlyConditions has to pass beforehand, because the run divides by the interval
// and advances by it untested. DrawingActive is the shared stop flag, and moments without sun are
// collected for a single message.
std::string HourlyLabel(double hour, double azimuth) {
    char deg[64];
    std::snprintf(deg, sizeof deg, "%.2f", static_cast<double>(azimuth * 180 / kPi));
    // The degree code is joined on after snprintf, so both percent signs reach the text; an
    // azimuth of pi / 6 gives 30.00%%d.
    return FormatTimeHM(hour) + " " + deg + "%%d";
}

std::string BelowHorizonMessage(const std::vector<double>& hours) {
    std::string list;
    for (std::size_t i = 0; i < hours.size() && i < 5; ++i) list += (i ? " " : "") + FormatTimeHM(hours[i]);
    if (hours.size() > 5) list += " ほか " + std::to_string(hours.size() - 5) + " 時刻";
    return list + " は太陽が地平線より下にあるため、日影を作成しません．";
}

std::string RefusedRunMessage(const std::string& refusal, const std::vector<double>& hours) {
    std::string moments;
    if (!hours.empty())
        moments = "（" + FormatTimeHM(hours.front()) + "～" + FormatTimeHM(hours.back()) + " の " +
                  std::to_string(hours.size()) + " 時刻のどれも描いていません）";
    return refusal + "時刻日影図は作図しませんでした" + moments + "．";
}

std::string CheckHourlyConditions(const SiteConditions& site) {
    if (!(site.interval > 0)) return "間隔は 0 より大きい値を指定して下さい．";
    if (site.start_hour > site.end_hour) return "開始時刻が終了時刻より後になっています．";
    if (site.start_hour < 8 || site.end_hour > 16) return "時刻は 8:00～16:00 の範囲で指定して下さい．";
    // A step so small that the sum never moves on would loop for ever; a minute is the finest
    // step a label shows.
    if ((site.end_hour - site.start_hour) / site.interval > kMaxHourlyMoments)
        return "間隔が小さすぎます（時刻の数は " + std::to_string(kMaxHourlyMoments) + " 以下にして下さい）．";
    if (!(site.text_height > 0)) return "文字高さは 0 より大きい値を指定して下さい．";
    return "";
}

namespace {

// One moment's outlines, traced on a worker thread and drawn in order on the calling one.
struct MomentOutlines {
    double azimuth = 0;
    std::vector<std::vector<double>> outlines;  // x, y of each segment's start
    std::vector<TAcadPoint> tops;               // where each label goes
    std::vector<std::string> messages;          // what the trace said (a failed trace)
    bool refused = false;                       // past a bound: the whole run is refused
    std::exception_ptr error;
};

// Where a moment's trace has got to, written by its worker and read by the drawing thread: the
// step it names and the workspace's progress through that step.
class StepProgress : public Feedback {
public:
    // Merging, splitting and the duplicates count to at most 100 steps; the walk's bar wraps round
    // and tells no share.
    void PhaseStarted(int steps) override {
        done_ = 0;
        steps_ = steps <= 100 ? steps : 0;
    }
    void Progress(int done) override { done_ = done; }
    void Status(StatusSlot slot, const std::string& text) override {
        if (slot != StatusSlot::Step) return;
        std::lock_guard lock(mutex_);
        step_ = text;
        steps_ = 0;
    }
    // "" before the trace has begun.
    std::string Text() const {
        std::string text;
        {
            std::lock_guard lock(mutex_);
            text = step_;
        }
        const int steps = steps_, done = done_;
        if (!text.empty() && steps > 0 && done > 0 && done <= steps)
            text += " " + std::to_string(100 * done / steps) + " %";
        return text;
    }

private:
    mutable std::mutex mutex_;
    std::string step_;
    std::atomic<int> steps_{0}, done_{0};
};

// Keeps what a worker's trace says until the moment is drawn; its steps go to the moment's
// progress at once.
class HeldMessages : public Feedback {
public:
    HeldMessages(std::vector<std::string>& texts, StepProgress& progress) : texts_(texts), progress_(progress) {}
    void Status(StatusSlot slot, const std::string& text) override { progress_.Status(slot, text); }
    void Message(const std::string& caption, const std::string& text) override {
        (void)caption;
        texts_.push_back(text);
    }

private:
    std::vector<std::string>& texts_;
    StepProgress& progress_;
};

// The moments of a run traced side by side: each has its own workspace, so every moment's
// outlines are those of a run on one thread; the results wait in their slots until drawn. The
// workers go on while `going_` is set, which follows the run's flag and is cleared as soon as one
// moment is refused: the run ends then rather than after the moments still to come.
class MomentTracer {
public:
    MomentTracer(const std::vector<TLineEnt>& edges, const SunValues& sun, long double h, long double north,
                 std::vector<double> hours, std::atomic<bool>& DrawingActive, OutlineWorkspace& ws)
        : edges_(edges),
          sun_(sun),
          h_(h),
          north_(north),
          hours_(std::move(hours)),
          active_(DrawingActive),
          slots_(hours_.size()),
          progress_(std::make_unique<StepProgress[]>(hours_.size())),
          ready_(hours_.size(), 0) {
        const unsigned threads = std::clamp<unsigned>(UsableCpus(), 1, kMaxThreads);
        const std::size_t count = std::min<std::size_t>(threads, hours_.size());
        for (std::size_t t = 0; t < count; ++t)
            workers_.emplace_back([this, &ws, t] {
                OutlineWorkspace own;
                Work(t == 0 ? ws : own);
            });
    }
    ~MomentTracer() {
        abandoned_ = true;
        going_ = false;
        for (std::thread& t : workers_) t.join();
    }
    MomentTracer(const MomentTracer&) = delete;
    MomentTracer& operator=(const MomentTracer&) = delete;

    // Moment k's outlines, or those of a refused moment (marked so) as soon as one is; the user
    // interface is served while they are being traced, and told where the trace has got to.
    MomentOutlines& Take(std::size_t k, Feedback& feedback) {
        std::unique_lock lock(mutex_);
        std::string shown;
        while (!ready_[k] && refused_ == kNone) {
            done_.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            if (!active_) going_ = false;
            if (std::string step = progress_[k].Text(); step != shown) {
                shown = std::move(step);
                feedback.Status(StatusSlot::Step, shown);
            }
            feedback.ProcessMessages();
            lock.lock();
        }
        if (!shown.empty()) feedback.Status(StatusSlot::Step, "");
        if (refused_ != kNone) return slots_[refused_];
        if (slots_[k].error) std::rethrow_exception(slots_[k].error);
        return slots_[k];
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Beyond this the workspaces cost more memory than the moments gain.
    static constexpr unsigned kMaxThreads = 4;

    void Work(OutlineWorkspace& ws) {
        const bool showProgress = ws.ShowProgress;
        Feedback* const progress = ws.Progress;
        ws.ShowProgress = true;
        for (std::size_t k = next_++; k < hours_.size() && !abandoned_ && going_; k = next_++) {
            MomentOutlines m;
            ws.Progress = &progress_[k];
            try {
                if (SunAboveHorizon(sun_, hours_[k])) {
                    m.azimuth = BuildShadowSegments(ws, edges_, sun_, hours_[k], h_, going_, SilentFeedback()).azimuth;
                    HeldMessages held(m.messages, progress_[k]);
                    m.refused = !TraceShadowOutlines(ws, hours_[k], going_, held, [&] {
                        std::vector<double> xy;
                        xy.reserve(ws.ChainLines.size() * 2);
                        for (const TLineEnt& seg : ws.ChainLines) {
                            xy.push_back(static_cast<double>(seg.st.x));
                            xy.push_back(static_cast<double>(seg.st.y));
                        }
                        m.outlines.push_back(std::move(xy));
                        m.tops.push_back(ws.ExtremePointInDirection(north_));
                    });
                }
            } catch (...) {
                m.error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            const bool refused = m.refused;
            slots_[k] = std::move(m);
            ready_[k] = 1;
            if (refused && refused_ == kNone) {
                refused_ = k;
                going_ = false;
            }
            done_.notify_all();
        }
        ws.ChainLines.clear();
        ws.ShowProgress = showProgress;
        ws.Progress = progress;
    }

    const std::vector<TLineEnt>& edges_;
    const SunValues& sun_;
    long double h_, north_;
    std::vector<double> hours_;
    std::atomic<bool>& active_;
    std::atomic<bool> going_{true};
    std::size_t refused_ = kNone;  // the moment refused first, guarded by mutex_
    std::vector<MomentOutlines> slots_;
    std::unique_ptr<StepProgress[]> progress_;
    std::vector<char> ready_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> abandoned_{false};
    std::vector<std::thread> workers_;
};

}  // namespace

int DrawHourlyDiagram(host::IApplication& app, const HourlyRun& run, OutlineWorkspace& ws, SunValues& sun,
                      std::atomic<bool>& DrawingActive, Feedback& feedback) {
    const std::vector<TLineEnt>& edges = *run.BuildingEdges;
    const std::string layer = run.site.layers.hourly;
    auto doc = app.ActiveDocument();
    auto space = doc->ModelSpace();
    doc->StartUndoMark();
    int drawn = 0;
    std::vector<double> sunless;  // moments without a shadow, said once at the end
    bool refused = false;
    try {
        host::BringHostToFront(app);
        host::EnsureLinetype(app, host::kHiddenLinetype, host::kLinetypeFile);
        host::EnsureLayer(app, layer);
        DrawingActive = true;

        PrepareSun(run.site, sun);
        const long double h = run.site.plane_height;
        const double step = run.site.interval;
        const double end = run.site.end_hour;
        std::vector<double> hours;
        for (double t = run.site.start_hour; t <= end; t += step) hours.push_back(t);
        feedback.PhaseStarted(static_cast<int>((end - run.site.start_hour) / step) + 1);
        int position = 0;
        feedback.Progress(position);
        const double north = static_cast<double>(run.site.TrueNorthRadians());
        MomentTracer tracer(edges, sun, h, north, hours, DrawingActive, ws);
        // What this run has drawn, taken out again if a later moment refuses the run.
        std::vector<host::Ref<host::IEntity>> placed;
        for (std::size_t k = 0; k < hours.size(); ++k) {
            const double t = hours[k];
            feedback.Progress(++position);
            if (!DrawingActive) break;
            feedback.ProcessMessages();
            if (!SunAboveHorizon(sun, t)) {
                sunless.push_back(t);
                continue;
            }
            MomentOutlines& m = tracer.Take(k, feedback);
            if (m.refused) {
                for (const auto& entity : placed) entity->Delete();
                drawn = 0;
                std::string said;
                for (const std::string& text : m.messages) said += text;
                feedback.Message(kApplicationTitle, RefusedRunMessage(said, hours));
                // The run has stopped: whoever started it reports a stopped run with nothing left.
                DrawingActive = false;
                refused = true;
                break;
            }
            for (std::size_t i = 0; i < m.outlines.size() && DrawingActive; ++i) {
                auto outline = space->AddLightWeightPolyline(m.outlines[i]);
                outline->SetClosed(true);
                outline->SetLayer(layer);
                if (t - std::trunc(t) > 0) outline->SetLinetype(host::kHiddenLinetype);
                const TAcadPoint top = m.tops[i];
                auto label =
                    space->AddText(HourlyLabel(t, m.azimuth),
                                   {static_cast<double>(top.x), static_cast<double>(top.y), static_cast<double>(h)},
                                   run.site.text_height);
                label->SetScaleFactor(0.8);
                label->SetLayer(layer);
                ++drawn;
                if (run.AnimeFlag) {
                    if (run.wait) run.wait(500);
                    outline->Delete();
                    label->Delete();
                } else {
                    placed.push_back(outline);
                    placed.push_back(label);
                }
            }
            for (const std::string& text : m.messages) feedback.Message(kApplicationTitle, text);
            m = {};
        }
        feedback.Progress(static_cast<int>((end - run.site.start_hour) / step) + 1);
        if (!sunless.empty() && !refused) feedback.Message(kApplicationTitle, BelowHorizonMessage(sunless));
    } catch (...) {
        doc->EndUndoMark();
        throw;
    }
    doc->EndUndoMark();
    return drawn;
}

}  // namespace velsorn
