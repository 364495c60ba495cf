pragma ComponentBehavior: Bound
import QtQuick
import Velmora

// What the movie home shows while the category list loads.
Column {
    id: skeleton
    spacing: 24
    clip: true

    SkeletonLoader {
        width: skeleton.width
        height: 500
        radius: 0
    }
    Repeater {
        model: 3
        delegate: Column {
            spacing: 12
            x: 24
            SkeletonLoader { width: 200; height: 20 }
            Row {
                spacing: 16
                Repeater {
                    model: 5
                    delegate: SkeletonLoader { width: 140; height: 210 }
                }
            }
        }
    }
}
