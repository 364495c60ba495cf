pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// One of the bundled line icons, drawn in any colour.
Item {
    id: root

    property string name
    property color color: VlmColors.white
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    Image {
        id: glyph
        anchors.fill: parent
        source: root.name ? "qrc:/icons/" + root.name + ".svg" : ""
        sourceSize.width: Math.ceil(root.size * 2)
        sourceSize.height: Math.ceil(root.size * 2)
        smooth: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: glyph
        source: glyph
        color: root.color
        visible: root.name !== ""
    }
}
