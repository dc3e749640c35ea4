import QtQuick

// A line of explanation under a setting or a section: secondary text that
// wraps onto as many lines as it needs, or red when it reports a failure.
Text {
    property bool isError: false

    font.pixelSize: FormStyle.captionSize
    color: isError ? FormStyle.error(palette) : FormStyle.secondary(palette)
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
}
