pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// A poster or still scaled to cover its box, decoded at `decodeWidth`
// pixels and faded in; a box of the field colour with a film sign when there
// is no picture or it does not load.
Rectangle {
    id: box

    property string url
    property int decodeWidth: 320
    property bool showIcon: true
    // The placeholder's sign: "film", or "tv" for a series.
    property string placeholderIcon: "film"
    // The focus ring, drawn over the picture.
    property real ring: 0
    property color ringColor: VlmColors.accent
    // A missing picture arrives as an empty one.
    readonly property bool ready: picture.status === Image.Ready && picture.implicitWidth > 0

    color: VlmColors.field
    clip: true

    // A plain picture rather than a tinted icon: a screen of rows shows dozens
    // of these while the posters load, and each tint is a shader of its own.
    Image {
        anchors.centerIn: parent
        readonly property int side: Math.round(Math.min(box.width, box.height) / 4)
        width: side
        height: side
        sourceSize.width: side
        sourceSize.height: side
        source: "qrc:/icons/" + box.placeholderIcon + ".svg"
        opacity: 0.3
        visible: box.showIcon && !box.ready
    }
    // A rounded box asks the image provider for the picture already cut to
    // its shape and corners: a mask in the scene would cost every poster an
    // offscreen pass, and a screen of rows shows dozens while it scrolls.
    Image {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        readonly property bool cut: box.radius > 0 && box.width > 0 && box.height > 0
        readonly property real decodeScale: box.width > 0 ? box.decodeWidth / box.width : 1
        sourceSize.width: box.decodeWidth
        sourceSize.height: cut ? Math.round(box.height * decodeScale) : 0
        // Asked for once, and not while a held key passes the box by: a
        // picture that only flashes past costs a download and a decode.
        readonly property bool asked: !HeldKeys.repeating || status !== Image.Null
        source: !box.url || !asked ? ""
              : cut ? "image://net/cover/" + Math.round(box.radius * decodeScale) + "/" + encodeURIComponent(box.url)
              : "image://net/" + encodeURIComponent(box.url)
        asynchronous: true
        opacity: box.ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    Rectangle {
        anchors.fill: parent
        z: 1 // over whatever the card lays on the picture
        radius: box.radius
        color: "transparent"
        border.width: box.ring
        border.color: box.ringColor
        visible: box.ring > 0
    }
}
