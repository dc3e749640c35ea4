// Runs the subject masker on photographs and tells how it does:
//   qv-cutout [--out DIR] [PICTURE...]
//   qv-cutout --set FILE [--root DIR] [--sheets DIR] [--cues]
// For each picture: its size, the share of it the subject covers, whether that
// share makes a cut-out (more than 2 % and less than half), and the time the
// masker took. With --out, each picture's subject is written to DIR as
// NAME-subject.png over a checkerboard, to judge by eye what it kept, and its
// mask as NAME-mask.png (grey: white on the subject), to make clips of. Without
// pictures, the photographs of Debian's python3-skimage: astronaut, chelsea
// and coffee.
//
// With --set, the photographs of a labelled set (bench/cutout-photos.json),
// each looked for under DIR first and then where it is on this machine: per
// photo the cut-out or none, the share of the mask outside the subject's
// hand-made outline and the share of the subject it kept; then the tally and
// the aims. With --sheets, a contact sheet per photo in DIR (the picture with
// its outline, the cut-out over a checkerboard) and all of them in all.png;
// with --cues, what the masker weighed for each.
#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/SaliencyMasker.h"
#include "bench/CutoutLabels.h"
#include "bench/CutoutSheet.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* samplePhotos = "/usr/lib/python3/dist-packages/skimage/data";

struct Options {
    std::optional<std::string> out;
    std::optional<std::string> set;
    std::string root;
    std::optional<std::string> sheets;
    bool cues = false;
    std::vector<std::string> pictures;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = i + 1 < argc;
        if (arg == "--out" && valued)
            options.out = argv[++i];
        else if (arg == "--set" && valued)
            options.set = argv[++i];
        else if (arg == "--root" && valued)
            options.root = argv[++i];
        else if (arg == "--sheets" && valued)
            options.sheets = argv[++i];
        else if (arg == "--cues")
            options.cues = true;
        else if (!arg.empty() && arg[0] != '-')
            options.pictures.push_back(arg);
        else
            return std::nullopt;
    }
    if (options.pictures.empty() && !options.set)
        for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
            options.pictures.push_back(fmt::format("{}/{}", samplePhotos, name));
    return options;
}

struct Masked {
    QImage picture;
    QImage mask;
    std::optional<qv::SubjectEvidence> evidence;
    QImage weighed;
    double coverage = 0;
    double seconds = 0;
    [[nodiscard]] bool cutOut() const { return qv::DepthMasker::isSubject(coverage); }
};

std::optional<Masked> run(const qv::SaliencyMasker& masker, const std::string& path)
{
    Masked masked;
    masked.picture = qv::DepthMasker::load(path);
    if (masked.picture.isNull()) {
        fmt::print(stderr, "qv-cutout: cannot read {}\n", path);
        return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    auto [mask, evidence, weighed] = masker.find(masked.picture);
    masked.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    masked.mask = std::move(mask);
    masked.evidence = evidence;
    masked.weighed = std::move(weighed);
    masked.coverage = qv::DepthMasker::averageAlpha(masked.mask);
    return masked;
}

bool measure(const qv::SaliencyMasker& masker, const std::string& path, const std::optional<std::string>& out)
{
    const auto masked = run(masker, path);
    if (!masked)
        return false;
    const QFileInfo file(QString::fromStdString(path));
    fmt::print("{:<24} {:>5}x{:<5} subject {:5.3f}  {:<10}  {:5.2f} s\n", file.fileName().toStdString(),
               masked->picture.width(), masked->picture.height(), masked->coverage,
               masked->cutOut() ? "cut out" : "no cut-out", masked->seconds);
    if (out && !masked->mask.isNull()) {
        const QString stem = QString::fromStdString(*out) + "/" + file.completeBaseName();
        qv::bench::subjectOverCheckerboard(masked->picture, masked->mask).save(stem + "-subject.png");
        masked->mask.save(stem + "-mask.png");
    }
    return true;
}

// A cut-out of more than this share of background is no clean one.
constexpr double mostOutside = 0.10;

// What the masker made of one labelled photo.
struct Verdict {
    const qv::bench::LabelledPhoto& photo;
    qv::bench::MaskFit fit;
    bool cutOut = false;
    double seconds = 0;

    // A subject that a cut-out may show: more than 2 % and less than half.
    [[nodiscard]] bool cuttable() const
    {
        return !photo.subject.empty() && qv::DepthMasker::isSubject(fit.subjectShare);
    }
    [[nodiscard]] bool clean() const { return cutOut && !photo.subject.empty() && fit.outside <= mostOutside; }
    [[nodiscard]] const char* word() const
    {
        if (cutOut)
            return clean() ? "clean" : "BACKGROUND";
        return cuttable() ? "missed" : "rightly none";
    }
};

std::string located(const std::string& root, const std::string& path)
{
    const std::string under = root.empty() ? path : root + path;
    return QFileInfo::exists(QString::fromStdString(under)) ? under : path;
}

std::string percent(double share)
{
    return fmt::format("{:5.1f} %", 100 * share);
}

void printVerdict(const Verdict& v, const Masked& masked)
{
    const bool subject = !v.photo.subject.empty();
    fmt::print("{:<16} {:<9} {:>8}  {:<7} {:>8}  {:>8}  {:>8}  {:<12} {:6.2f} s\n", v.photo.name, v.photo.kind,
               subject ? percent(v.fit.subjectShare) : "-", v.cutOut ? "cut-out" : "none",
               percent(masked.coverage), v.cutOut ? percent(subject ? v.fit.outside : 1.0) : "-",
               v.cutOut && subject ? percent(v.fit.kept) : "-", v.word(), v.seconds);
}

// What the masker weighed: each cue, and the weakest one's margin.
void printCues(const std::optional<qv::SubjectEvidence>& evidence)
{
    if (!evidence) {
        fmt::print("    no candidate\n");
        return;
    }
    const qv::SubjectEvidence& e = *evidence;
    fmt::print("    saliency gap {:.2f}, main share {:.2f}, colour apart {:.2f}, outline on edges {:.2f}, spanning "
               "{:.2f}, sharp outline {:.2f}, edge contact {:.2f}, band {:.2f}, thickness {:.2f}, agreement {:.2f}: "
               "confidence {:+.2f}\n",
               e.saliencyGap, e.mainShare, e.colourApart, 1 - e.shape.seamlessOutline, e.shape.spanning,
               e.sharpOutline, e.edgeContact, e.band, e.thickness, e.agreement, e.confidence());
}

void printTally(const std::vector<Verdict>& verdicts)
{
    const auto count = [&](auto&& holds) { return std::count_if(verdicts.begin(), verdicts.end(), holds); };
    const auto cutOuts = count([](const Verdict& v) { return v.cutOut; });
    const auto clean = count([](const Verdict& v) { return v.clean(); });
    const auto missed = count([](const Verdict& v) { return !v.cutOut && v.cuttable(); });
    const auto onLandscape = count([](const Verdict& v) { return v.cutOut && v.photo.kind == "landscape"; });
    const auto cuttable = count([](const Verdict& v) { return v.cuttable(); });
    const auto cuttableClean = count([](const Verdict& v) { return v.cuttable() && v.clean(); });
    std::vector<double> times;
    for (const Verdict& v : verdicts)
        times.push_back(v.seconds);
    std::sort(times.begin(), times.end());
    fmt::print("\n{} photos: {} cut-outs ({} clean, {} with background), {} without ({} rightly, {} missed)\n",
               verdicts.size(), cutOuts, clean, cutOuts - clean, verdicts.size() - static_cast<size_t>(cutOuts),
               verdicts.size() - static_cast<size_t>(cutOuts + missed), missed);
    fmt::print("aims: cut-outs more than {:.0f} % outside the subject {} (0); cut-outs on landscapes {} (0); "
               "subjects of 2-50 % cut out cleanly {} of {} (at least half)\n",
               100 * mostOutside, cutOuts - clean, onLandscape, cuttableClean, cuttable);
    if (!times.empty())
        fmt::print("masker time per photo: {:.2f} s to {:.2f} s, median {:.2f} s\n", times.front(), times.back(),
                   times[times.size() / 2]);
}

std::string fileStem(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

bool judgeSet(const qv::SaliencyMasker& masker, const Options& options)
{
    const auto photos = qv::bench::readLabelledSet(*options.set);
    if (!photos)
        return false;
    fmt::print("{:<16} {:<9} {:>8}  {:<7} {:>8}  {:>8}  {:>8}  {:<12} {:>8}\n", "photo", "kind", "subject",
               "result", "mask", "outside", "kept", "verdict", "time");
    std::vector<Verdict> verdicts;
    std::vector<QImage> sheets;
    bool all = true;
    for (const auto& photo : *photos) {
        const auto masked = run(masker, located(options.root, photo.path));
        if (!masked) {
            all = false;
            continue;
        }
        const QImage outline = photo.outline(masked->picture.size());
        Verdict verdict{photo, qv::bench::MaskFit::of(masked->cutOut() ? masked->mask : QImage(), outline),
                        masked->cutOut(), masked->seconds};
        printVerdict(verdict, *masked);
        if (options.cues)
            printCues(masked->evidence);
        verdicts.push_back(verdict);
        if (options.sheets) {
            const QImage sheet = qv::bench::contactSheet(
                {masked->picture, masked->cutOut() ? masked->mask : QImage(), masked->weighed, outline,
                 fmt::format("{} ({}, {}): {}", photo.name, photo.package, photo.kind, verdict.word())});
            sheet.save(QString::fromStdString(*options.sheets + "/" + fileStem(photo.name) + ".png"));
            sheets.push_back(sheet);
        }
    }
    printTally(verdicts);
    if (options.sheets)
        qv::bench::sheetOfSheets(sheets).save(QString::fromStdString(*options.sheets + "/all.png"));
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    // Captions are drawn with the system's fonts, and no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto options = parse(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: qv-cutout [--out DIR] [PICTURE...]\n"
                           "       qv-cutout --set FILE [--root DIR] [--sheets DIR] [--cues]\n");
        return 2;
    }
    const qv::SaliencyMasker masker;
    if (options->set)
        return judgeSet(masker, *options) ? 0 : 1;
    bool all = true;
    for (const std::string& path : options->pictures)
        all = measure(masker, path, options->out) && all;
    return all ? 0 : 1;
}
