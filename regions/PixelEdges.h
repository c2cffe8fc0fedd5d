#pragma once
// A region's outline along its pixels' edges, which encloses exactly as
// much as its pixels cover; OpenCV's contours run through the border
// pixels' centres, half a pixel inside, and enclose about half the border
// less.
#include <opencv2/core.hpp>
#include <vector>

// The corners where the outline of the part holding `start` turns, in order
// (clockwise on screen), corner (x, y) being the top left corner of pixel
// (x, y). mask: nonzero on the part, with a row and column of 0 all round;
// start: the part's first pixel row by row (none for a start with a part
// pixel above it or to its left). eightConnected: pixels meeting only at a
// corner belong together (a region), else not (a hole).
std::vector<cv::Point> PixelEdgeCorners(const cv::Mat1b& mask, cv::Point start, bool eightConnected);

// The outline through the turning corners simplified to corners of it that
// stay within about `tolerance` pixels of it. The simplification follows
// the midpoints of the outline's unit edges, which on a staircase lie on the
// line it steps along, and takes for each chosen midpoint an end of its
// edge: a corner of the shape (between two runs of 2 edges or more) where
// it is one, else the left or top end. Simplifying the corners themselves
// would take the outer corners of the steps and add area along every
// slanted edge.
std::vector<cv::Point> SimplifiedCorners(const std::vector<cv::Point>& corners, double tolerance);
