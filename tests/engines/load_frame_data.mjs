// Loads frame data files with PixiJS's Spritesheet parser and Phaser's JSON
// Hash atlas parser, from their npm packages, and checks that each engine
// sees every frame at the file's rectangle, with its trim, inside the strip,
// and (PixiJS) every animation complete and in order.
//
// node load_frame_data.mjs PARSERS FILE.json STRIP_WIDTH STRIP_HEIGHT [FILE.json W H ...]
// Prints a line a file; exits 1 at the first difference.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [parsers, ...rest] = process.argv.slice(2);
// PixiJS asks the browser who it is while it loads; node has no navigator.
globalThis.navigator ??= { userAgent: 'node' };
const pixi = await import(pathToFileURL(join(parsers, 'node_modules/pixi.js/lib/index.mjs')).href);
// Phaser's parsers are plain CommonJS modules that its package does not export by name.
const require = createRequire(join(parsers, 'package.json'));
const phaserSource = join(parsers, 'node_modules/phaser/src/textures');
const JSONHash = require(join(phaserSource, 'parsers/JSONHash.js'));
const PhaserFrame = require(join(phaserSource, 'Frame.js'));

function fail(file, what) {
    console.error(`${file}: ${what}`);
    process.exit(1);
}

function same(file, what, seen, wanted) {
    if (JSON.stringify(seen) !== JSON.stringify(wanted))
        fail(file, `${what}: the engine sees ${JSON.stringify(seen)}, the file says ${JSON.stringify(wanted)}`);
}

async function viaPixi(file, data, width, height) {
    const texture = new pixi.Texture({ source: new pixi.TextureSource({ width, height }) });
    const sheet = new pixi.Spritesheet(texture, data);
    await sheet.parse();
    for (const [name, frame] of Object.entries(data.frames)) {
        const t = sheet.textures[name];
        if (!t)
            fail(file, `PixiJS has no texture ${name}`);
        const f = frame.frame;
        same(file, `PixiJS ${name} frame`, [t.frame.x, t.frame.y, t.frame.width, t.frame.height], [f.x, f.y, f.w, f.h]);
        if (f.x < 0 || f.y < 0 || f.x + f.w > width || f.y + f.h > height)
            fail(file, `${name} lies outside the ${width} x ${height} strip`);
        same(file, `PixiJS ${name} size`, [t.orig.width, t.orig.height], [frame.sourceSize.w, frame.sourceSize.h]);
        const s = frame.spriteSourceSize;
        same(file, `PixiJS ${name} trim`, t.trim ? [t.trim.x, t.trim.y, t.trim.width, t.trim.height] : null,
            frame.trimmed ? [s.x, s.y, s.w, s.h] : null);
    }
    const names = Object.keys(data.animations ?? {});
    same(file, 'PixiJS animations', Object.keys(sheet.animations), names);
    // The animation of the whole strip, under the name of its first tag, plays every frame.
    const whole = data.meta.frameTags?.[0]?.name;
    same(file, `PixiJS animation ${whole}`, sheet.animations[whole]?.length, Object.keys(data.frames).length);
    for (const name of names) {
        const played = sheet.animations[name];
        same(file, `PixiJS animation ${name} length`, played.length, data.animations[name].length);
        played.forEach((t, i) => {
            if (t !== sheet.textures[data.animations[name][i]])
                fail(file, `PixiJS animation ${name} frame ${i} is not ${data.animations[name][i]}`);
        });
    }
    return names.length;
}

function viaPhaser(file, data, width, height) {
    // A texture as the parser uses one: its one source and its frames.
    const texture = {
        key: 'strip', source: [{ width, height, resolution: 1 }], frames: {}, frameTotal: 0, customData: {},
        add(name, sourceIndex, x, y, w, h) {
            if (this.frames[name])
                return null;
            this.frameTotal++;
            return (this.frames[name] = new PhaserFrame(this, name, sourceIndex, x, y, w, h));
        },
    };
    JSONHash(texture, 0, data);
    same(file, 'Phaser frame count', texture.frameTotal, Object.keys(data.frames).length + 1); // and __BASE
    for (const [name, frame] of Object.entries(data.frames)) {
        const p = texture.frames[name];
        const f = frame.frame;
        same(file, `Phaser ${name} cut`, [p.cutX, p.cutY, p.cutWidth, p.cutHeight], [f.x, f.y, f.w, f.h]);
        same(file, `Phaser ${name} size`, [p.realWidth, p.realHeight], [frame.sourceSize.w, frame.sourceSize.h]);
        same(file, `Phaser ${name} trim`, [p.trimmed, p.x, p.y],
            [frame.trimmed, frame.spriteSourceSize.x, frame.spriteSourceSize.y]);
    }
}

for (let i = 0; i + 2 < rest.length; i += 3) {
    const file = rest[i];
    const [width, height] = [Number(rest[i + 1]), Number(rest[i + 2])];
    const data = JSON.parse(readFileSync(file, 'utf8'));
    same(file, 'meta.size', [data.meta.size.w, data.meta.size.h], [width, height]);
    const animations = await viaPixi(file, data, width, height);
    viaPhaser(file, data, width, height);
    console.log(`${file}: ${Object.keys(data.frames).length} frames and ${animations} animations load in PixiJS and Phaser`);
}
