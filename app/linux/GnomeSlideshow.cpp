#include "app/linux/GnomeSlideshow.h"

#include "core/sys/Clock.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

struct Slide {
    double duration = 0;
    std::string file;
};

struct StartTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool seen = false;
};

// Reads one <starttime> element's children.
void readStartTime(QXmlStreamReader& xml, StartTime& start)
{
    start.seen = true;
    while (xml.readNextStartElement()) {
        const int value = xml.readElementText().trimmed().toInt();
        const auto name = xml.name();
        if (name == u"year") start.year = value;
        else if (name == u"month") start.month = value;
        else if (name == u"day") start.day = value;
        else if (name == u"hour") start.hour = value;
        else if (name == u"minute") start.minute = value;
        else if (name == u"second") start.second = value;
    }
}

// Reads a <static> or <transition>: its duration and the picture shown.
Slide readSlide(QXmlStreamReader& xml)
{
    Slide slide;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"duration")
            slide.duration = xml.readElementText().trimmed().toDouble();
        else if ((name == u"file" || name == u"from") && slide.file.empty())
            slide.file = xml.readElementText().trimmed().toStdString();
        else
            xml.skipCurrentElement();
    }
    return slide;
}

double localSeconds(const StartTime& start)
{
    const LocalDate date{start.year, start.month, start.day};
    return static_cast<double>(daysFromCivil(date)) * 86400.0 + start.hour * 3600.0 + start.minute * 60.0 +
           start.second;
}

} // namespace

std::optional<std::string> slideshowPicture(std::string_view document, double now, double utcOffset)
{
    QXmlStreamReader xml(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    StartTime start;
    std::vector<Slide> slides;
    if (!xml.readNextStartElement() || xml.name() != u"background")
        return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"starttime")
            readStartTime(xml, start);
        else if (xml.name() == u"static" || xml.name() == u"transition")
            slides.push_back(readSlide(xml));
        else
            xml.skipCurrentElement();
    }
    std::erase_if(slides, [](const Slide& s) { return s.file.empty(); });
    if (slides.empty())
        return std::nullopt;
    double cycle = 0;
    for (const Slide& slide : slides)
        cycle += slide.duration > 0 ? slide.duration : 0;
    if (!start.seen || cycle <= 0)
        return slides.front().file;
    double into = std::fmod((now + utcOffset) - localSeconds(start), cycle);
    if (into < 0)
        into += cycle;
    for (const Slide& slide : slides) {
        if (into < slide.duration)
            return slide.file;
        into -= std::max(0.0, slide.duration);
    }
    return slides.back().file;
}

} // namespace qv
