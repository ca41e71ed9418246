// Writes the map lines of the satellite image viewer ("stateline.txt"):
// coastlines and country borders from Natural Earth (world-atlas, 1:50m) and
// the borders between the U.S. states from the Census Bureau (us-atlas).
//
// Format: "START", then one "longitude latitude" line per point, then "END",
// for each polyline; lines end with a carriage return, the last has none.
// No polyline crosses the antimeridian: one that does is split there, and
// the cut edges the source polygons carry along longitude ±180 and latitude
// -90 are left out, since they are no lines on the ground.
//
// Usage: node make-stateline.mjs <output file>
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {mesh} from 'topojson-client';

const require = createRequire(import.meta.url);
const DECIMALS = 2; // 0.01 degree, about 1 km: finer than the viewer's 0.05-degree map cells

function topology(moduleFile) {
  return JSON.parse(readFileSync(require.resolve(moduleFile), 'utf8'));
}

function sourceLines() {
  const world = topology('world-atlas/countries-50m.json');
  const us = topology('us-atlas/states-10m.json');
  return [
    ...mesh(world, world.objects.countries).coordinates, // every coast and border once
    ...mesh(us, us.objects.states, (a, b) => a !== b).coordinates, // inner state borders
  ];
}

const onMeridian180 = ([lon]) => Math.abs(lon) === 180;
const atSouthPole = ([, lat]) => lat <= -89.99;

// A cut edge of a source polygon: along the antimeridian (from -180 to 180
// it is no length at all) or along the south pole.
function isCutEdge(p, q) {
  return (onMeridian180(p) && onMeridian180(q)) || (atSouthPole(p) && atSouthPole(q));
}

// Splits one source line into lines that neither cross the antimeridian nor
// follow a cut edge.
function split(line) {
  const pieces = [];
  let current = [line[0]];
  for (let i = 1; i < line.length; ++i) {
    const p = line[i - 1];
    const q = line[i];
    if (isCutEdge(p, q)) {
      pieces.push(current);
      current = [q];
    } else if (Math.abs(q[0] - p[0]) > 180) {
      const side = p[0] > 0 ? 180 : -180; // the meridian on p's side
      const qLon = q[0] + 2 * side; // q's longitude unwrapped next to p
      const t = (side - p[0]) / (qLon - p[0]);
      const lat = p[1] + t * (q[1] - p[1]);
      current.push([side, lat]);
      pieces.push(current);
      current = [[-side, lat], q];
    } else {
      current.push(q);
    }
  }
  pieces.push(current);
  return pieces;
}

function numberText(value) {
  const text = String(Number(value.toFixed(DECIMALS)));
  return text === '-0' ? '0' : text;
}

// The point lines of one polyline, with repeated points (after rounding) left out.
function pointLines(points) {
  const lines = [];
  for (const [lon, lat] of points) {
    const line = `${numberText(lon)} ${numberText(lat)}`;
    if (line !== lines[lines.length - 1])
      lines.push(line);
  }
  return lines;
}

function stateline() {
  const out = [];
  for (const line of sourceLines()) {
    for (const piece of split(line)) {
      const points = pointLines(piece);
      if (points.length >= 2)
        out.push('START', ...points, 'END');
    }
  }
  return out.join('\r');
}

const target = process.argv[2];
if (!target) {
  console.error('usage: node make-stateline.mjs <output file>');
  process.exit(2);
}
const text = stateline();
writeFileSync(target, text, 'ascii');
console.log(`${target}: ${text.length} bytes, ${text.split('\r').filter((l) => l === 'START').length} polylines`);
